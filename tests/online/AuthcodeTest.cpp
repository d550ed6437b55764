/*
 * Checks the authcode cipher. AuthcodeEncode turns a plain text, a key, an expiry and an
 * AuthcodeClock into text whose first four characters come from the MD5 of the tick count.
 * AuthcodeDecode reverses it and gives empty text for tampered, expired, wrongly keyed or
 * malformed input. Both functions take the clock as an argument, so each test fixes the ticks and
 * the Unix seconds itself instead of reading real time. The last test pins EscapeFormValue's
 * byte-by-byte escaping at each edge of its ranges.
 */
#include "online/Authcode.h"

#include <gtest/gtest.h>

namespace {

const std::string key = "LqTts2016";

// The default seconds lie before the expiry times used below, so only the calls that pass seconds
// explicitly can reach an expiry.
AuthcodeClock at(std::uint64_t ticks, std::int64_t unixSeconds = 1765500000)
{
    return {ticks, unixSeconds};
}

TEST(Authcode, RoundTrips)
{
    for (const std::string& plain : {std::string("type=softinfo&sid=32"), std::string(),
                                     std::string("\x00\xff\x80 GBK \xc0\xca", 10), std::string(1000, 'x')}) {
        for (std::uint64_t ticks : {0ULL, 134100000000000000ULL, 134100000000000001ULL}) {
            SCOPED_TRACE(plain.size());
            // An expiry of 0 sets no limit here. Decoding five ticks later still gives the text
            // back, so the decoder reads the time key from the cipher and does not recompute it
            // from its own clock.
            const std::string cipher = AuthcodeEncode(plain, key, 0, at(ticks));
            // Encoding leaves out the Base64 '=' padding.
            EXPECT_EQ(cipher.find('='), std::string::npos);
            EXPECT_EQ(AuthcodeDecode(cipher, key, at(ticks + 5)), plain);
        }
    }
}

TEST(Authcode, TimeKeyIsTheTailOfTheTicksDigest)
{
    const std::uint64_t ticks = 134100123456789012ULL;
    const std::string digest = md5Hex(std::to_string(ticks));
    const std::string cipher = AuthcodeEncode("type=softinfo&sid=32", key, 0, at(ticks));
    // The cipher starts with the last four hex digits, positions 28 to 31, of the MD5 of the
    // decimal tick count. One tick more gives a different cipher.
    EXPECT_EQ(cipher.substr(0, 4), digest.substr(28));
    EXPECT_NE(AuthcodeEncode("type=softinfo&sid=32", key, 0, at(ticks + 1)), cipher);
    // Pins md5Hex to the lowercase hex form of the digest.
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Authcode, PaddingMayBeAbsentOrPresent)
{
    // Plain lengths that give every padding count of the Base64 text.
    for (size_t length = 20; length < 24; ++length) {
        SCOPED_TRACE(length);
        const std::string plain(length, 'p');
        const std::string cipher = AuthcodeEncode(plain, key, 0, at(1));
        EXPECT_EQ(AuthcodeDecode(cipher, key, at(1)), plain);
        std::string padded = cipher;
        // Puts back the padding the encoder drops. The 4-character time key is left out of the
        // count, and '=' is added until the rest is a multiple of four; a 27-character Base64
        // part, for example, gets one '='.
        while ((padded.size() - 4) % 4 != 0)
            padded += '=';
        EXPECT_EQ(AuthcodeDecode(padded, key, at(1)), plain);
    }
}

TEST(Authcode, TamperingExpiryAndWrongKeyGiveEmptyText)
{
    const std::string plain = "{\"version\":\"2.2\",\"downlink\":\"http://127.0.0.1/x.rar\"}";
    const std::string cipher = AuthcodeEncode(plain, key, 0, at(7));
    // A change of any character, in the time key or in the enciphered part (the last Base64 character
    // may carry unused bits, so it is changed to one that differs in all of them).
    for (size_t i = 0; i + 1 < cipher.size(); ++i) {
        std::string changed = cipher;
        // Swapping between 'A' and 'B' always changes the character. A change inside the
        // four-character time key must fail as well, so the key takes part in decoding.
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        SCOPED_TRACE(i);
        EXPECT_EQ(AuthcodeDecode(changed, key, at(7)), "");
    }
    std::string lastChanged = cipher;
    lastChanged.back() = lastChanged.back() == '/' ? 'A' : '/';
    EXPECT_EQ(AuthcodeDecode(lastChanged, key, at(7)), "");
    EXPECT_EQ(AuthcodeDecode(cipher, "LqTts2017", at(7)), "");
    EXPECT_EQ(AuthcodeDecode(cipher.substr(0, cipher.size() - 3), key, at(7)), "");
    // Empty text, a time key alone, a time key followed by characters outside Base64, and a time
    // key with a single Base64 character all decode to empty text.
    for (const std::string& junk : {std::string(), std::string("abcd"), std::string("abcd!!!!"), std::string("abcdA")})
        EXPECT_EQ(AuthcodeDecode(junk, key, at(7)), "") << junk;

    // The expiry: a time still ahead is accepted, one reached or passed is not.
    const std::string expiring = AuthcodeEncode(plain, key, 1765500100, at(7));
    EXPECT_EQ(AuthcodeDecode(expiring, key, at(7, 1765500099)), plain);
    EXPECT_EQ(AuthcodeDecode(expiring, key, at(7, 1765500100)), "");
    EXPECT_EQ(AuthcodeDecode(expiring, key, at(7, 1765600000)), "");
}

TEST(Authcode, EscapeFormValueAtEveryBoundary)
{
    struct Row {
        int code;
        bool escaped;
    };
    // Each row sits on one side of a range edge. The rows put unescaped text at '*', at ',' to
    // '9', at '@' to 'Z', at '_' and at 'a' to 'z', and escaped text just outside each of those
    // runs and at 200 and 255.
    const Row rows[] = {{0, true},   {41, true},   {42, false}, {43, true},  {44, false}, {57, false}, {58, true},
                        {63, true},  {64, false},  {90, false}, {91, true},  {94, true},  {95, false}, {96, true},
                        {97, false}, {122, false}, {123, true}, {200, true}, {255, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string text(1, static_cast<char>(row.code));
        char hex[4];
        // Builds the expected escape as '%' plus two uppercase hex digits; code 43, for example,
        // becomes %2B.
        std::snprintf(hex, sizeof hex, "%%%02X", row.code);
        EXPECT_EQ(EscapeFormValue(text), row.escaped ? std::string(hex) : text);
    }
    EXPECT_EQ(EscapeFormValue("ab+cd/ef"), "ab%2Bcd/ef"); // on authcode output only "+" changes
}

} // namespace
