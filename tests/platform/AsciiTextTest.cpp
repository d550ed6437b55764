/*
 * Pins down the ASCII text helpers: case folding, case-blind comparison and search, trimming,
 * replacement, suffix tests and hex digits must act on ASCII bytes alone and pass every byte above
 * 0x7F through unchanged. Table rows hold the cases, and SCOPED_TRACE names the failing row.
 */
#include "platform/AsciiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// GBK and UTF-8 bytes above 0x7F must pass every helper untouched: a lead or trail byte that
// folded or trimmed would corrupt the character.
const std::string gbkWord = "\xD6\xD0\xCE\xC4"; // two GBK characters

TEST(AsciiText, CaseTouchesOnlyAsciiLetters)
{
    // 0xC0 and 0xE0 sit next to letters yet must keep their case, while the Z and z beside them
    // fold.
    EXPECT_EQ(lowerAscii("AbC-" + gbkWord + "\xC0Z"), "abc-" + gbkWord + "\xC0z");
    EXPECT_EQ(upperAscii("aBc-" + gbkWord + "\xE0z"), "ABC-" + gbkWord + "\xE0Z");
    EXPECT_TRUE(equalsNoCase("Content-Length", "CONTENT-LENGTH"));
    EXPECT_FALSE(equalsNoCase("\xC0", "\xE0")); // differ only in the bit that folds ASCII
    EXPECT_FALSE(equalsNoCase("abc", "abcd"));
    EXPECT_TRUE(startsWithNoCase("HTTPS://x", "https://"));
    EXPECT_FALSE(startsWithNoCase("http", "https"));
    EXPECT_EQ(findNoCase("xxName=1", "NAME"), 2u);
    EXPECT_EQ(findNoCase("abc", "d"), std::string::npos);
}

TEST(AsciiText, TrimsOnlyTheGivenBlanks)
{
    struct Row {
        const char* text;
        const char* trimmed;
        const char* trimSpaces;
    };
    // trimmed strips spaces and tabs, trimSpaces strips spaces only, and neither strips CR or LF,
    // as the last row shows.
    const Row rows[] = {
        {"  a b  ", "a b", "a b"},
        {"\t a \t", "a", "\t a \t"},
        {"   ", "", ""},
        {"", "", ""},
        {"\r\na\r\n", "\r\na\r\n", "\r\na\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("[") + row.text + "]");
        EXPECT_EQ(trimmed(row.text), row.trimmed);
        EXPECT_EQ(trimSpaces(row.text), row.trimSpaces);
    }
    EXPECT_EQ(trimmed(" " + gbkWord + " "), gbkWord);
    // Every space goes, inner ones too, but the tab stays.
    EXPECT_EQ(withoutSpaces(" a b\tc "), "ab\tc");
}

TEST(AsciiText, ReplaceAllReadsNoReplacementAgain)
{
    struct Row {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
    };
    // A replacement is not searched again: "aaa" with a→aa gives six a's rather than growing
    // forever. Matches do not overlap: "aaaa" with aa→a gives "aa".
    const Row rows[] = {
        {"a\r\nb\r\n", "\r\n", "><br><", "a><br><b><br><"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"}, // an empty pattern must not loop
        {"abc", "z", "x", "abc"},
        {"x\\/y\\/", "\\", "", "x/y/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.what);
        std::string text = row.text;
        replaceAll(text, row.what, row.with);
        EXPECT_EQ(text, row.expected);
    }
    EXPECT_TRUE(endsWith("a.example.org", ".example.org"));
    // A suffix longer than the text never matches.
    EXPECT_FALSE(endsWith("org", ".org"));
}

TEST(AsciiText, HexDigits)
{
    const std::string digits = "0123456789abcdefABCDEF";
    // Upper and lower case letters give the same values.
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(hexDigitValue(digits[i]), values[i]) << digits[i];
    // Letters just past f and F, the characters on either side of the digit and letter ranges, and
    // bytes above 0x7F all give -1. The unsigned char cast makes the trace print 128 or 255 rather
    // than a negative number.
    for (const char c : std::string("gG/:@`\x80\xFF "))
        EXPECT_EQ(hexDigitValue(c), -1) << static_cast<int>(static_cast<unsigned char>(c));
}

} // namespace

TEST(AsciiText, LowerHexGivesTwoDigitsPerByte)
{
    EXPECT_EQ(lowerHex(""), "");
    // The explicit length keeps the leading NUL. Each byte gives two lowercase digits,
    // zero-padded.
    EXPECT_EQ(lowerHex(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
}
