/*
 * Implements both directions of the authcode cipher over byte strings. Encoding derives two keys
 * from the MD5 text of the shared key and prefixes the plain text with ten expiry characters and a
 * 16-character MD5 check. It then runs the result through the RC4-style stream, keyed by key a and
 * a four-character time key, and Base64-encodes it. Decoding reverses each step and returns empty
 * text at the first step that fails. The clock is passed in so both directions can run at a fixed
 * time.
 */
#include "online/Authcode.h"

#include "platform/AsciiText.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

constexpr size_t kTimeKeyLength = 4;
constexpr std::uint64_t kTicksFrom1601To1970 = 116444736000000000ULL;

std::string base64(const std::string& bytes)
{
    // EVP_EncodeBlock writes 4 characters per 3 bytes, padded, plus a terminating NUL, hence the
    // extra byte. The returned length excludes the NUL: 5 bytes get a 9-byte buffer and return 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Decodes Base64 whose "=" padding may be missing; false on any other character or an impossible length.
bool unbase64(std::string text, std::string& out)
{
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (const char c : text) {
        if (!isBase64Char(c))
            return false;
    }
    // With the padding stripped, a remainder of one character cannot hold a whole byte; remainders
    // of 2 and 3 stand for one and two bytes.
    if (text.size() % 4 == 1)
        return false;
    const size_t padding = (4 - text.size() % 4) % 4;
    // EVP_DecodeBlock takes only whole 4-character groups and counts padded positions as output
    // bytes. Padding is therefore restored before decoding and taken off the length after: "QUI"
    // becomes "QUI=", decodes to 3 bytes, and 2 remain, "AB".
    text.append(padding, '=');
    out.assign(text.size() / 4 * 3 + 1, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return false;
    out.resize(static_cast<size_t>(length) - padding);
    return true;
}

// The scheme's key-scheduled XOR stream (RC4 with the key repeated over 256 bytes).
std::string xorStream(const std::string& data, const std::string& cryptKey)
{
    unsigned char box[256];
    for (int i = 0; i < 256; ++i)
        box[i] = static_cast<unsigned char>(i);
    // Callers here pass only 64-character keys, so the modulo never divides by zero; each key byte
    // is used four times over the 256 steps.
    for (size_t i = 0, j = 0; i < 256; ++i) {
        j = (j + box[i] + static_cast<unsigned char>(cryptKey[i % cryptKey.size()])) % 256;
        std::swap(box[i], box[j]);
    }
    std::string result(data.size(), '\0');
    // The same call enciphers and deciphers, since XOR with the same stream undoes itself. The box
    // is rebuilt on every call, so each message starts its own stream.
    for (size_t n = 0, a = 0, j = 0; n < data.size(); ++n) {
        a = (a + 1) % 256;
        j = (j + box[a]) % 256;
        std::swap(box[a], box[j]);
        result[n] = static_cast<char>(static_cast<unsigned char>(data[n]) ^ box[(box[a] + box[j]) % 256]);
    }
    return result;
}

struct Keys {
    std::string a;
    std::string b;
};

// Both keys are 32 lower-case hex characters: a is the MD5 of the first half of the key's MD5
// text, b of the second half.
Keys keysOf(const std::string& key)
{
    const std::string k = md5Hex(key);
    return {md5Hex(k.substr(0, 16)), md5Hex(k.substr(16, 16))};
}

} // namespace

AuthcodeClock AuthcodeClock::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    AuthcodeClock clock;
    // Nanoseconds since the Unix epoch are divided down to 100-ns ticks, then moved to the 1601
    // origin by the offset.
    clock.windowsTicks =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100)
        + kTicksFrom1601To1970;
    clock.unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    return clock;
}

std::string md5Hex(const std::string& bytes)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return lowerHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string AuthcodeEncode(const std::string& plain, const std::string& key, std::int64_t expiry,
                           const AuthcodeClock& clock)
{
    const Keys keys = keysOf(key);
    // The time key is the last four hex characters of the MD5 of the tick count in decimal, so
    // encodings of the same text made at different ticks usually differ throughout.
    const std::string ticks = md5Hex(std::to_string(clock.windowsTicks));
    const std::string keyC = ticks.substr(ticks.size() - kTimeKeyLength);
    const std::string cryptKey = keys.a + md5Hex(keys.a + keyC);
    char expiryText[32];
    // %010lld pads with zeros to ten characters, so 0 becomes ten zeros; the decoder reads these
    // ten characters as digits and compares them with Unix seconds.
    std::snprintf(expiryText, sizeof expiryText, "%010lld", static_cast<long long>(expiry));
    // A 5-byte plain text gives 31 bytes of data, which encode to 44 Base64 characters with two
    // '='; the output is 4 + 42 = 46 characters.
    const std::string data = expiryText + md5Hex(plain + keys.b).substr(0, 16) + plain;
    std::string encoded = base64(xorStream(data, cryptKey));
    std::erase(encoded, '=');
    return keyC + encoded;
}

std::string AuthcodeDecode(const std::string& cipher, const std::string& key, const AuthcodeClock& clock)
{
    if (cipher.size() <= kTimeKeyLength)
        return {};
    const Keys keys = keysOf(key);
    const std::string keyC = cipher.substr(0, kTimeKeyLength);
    const std::string cryptKey = keys.a + md5Hex(keys.a + keyC);
    std::string data;
    if (!unbase64(cipher.substr(kTimeKeyLength), data))
        return {};
    const std::string result = xorStream(data, cryptKey);
    // Ten expiry digits plus sixteen check characters make 26; a shorter result cannot carry both.
    if (result.size() < 26)
        return {};
    std::int64_t expiry = 0;
    for (size_t i = 0; i < 10; ++i) {
        if (result[i] < '0' || result[i] > '9')
            return {};
        expiry = expiry * 10 + (result[i] - '0');
    }
    // An expiry of 0 never expires; otherwise an expiry equal to now already counts as expired.
    if (expiry != 0 && expiry <= clock.unixSeconds)
        return {};
    const std::string plain = result.substr(26);
    // An empty plain text that passes the check comes back empty, the same as a failure.
    if (result.compare(10, 16, md5Hex(plain + keys.b), 0, 16) != 0)
        return {};
    return plain;
}

std::string EscapeFormValue(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char code = static_cast<unsigned char>(c);
        // Bytes kept as written are '*', ',' to '9', '@' to 'Z', '_' and 'a' to 'z'; "a b+c"
        // becomes a%20b%2Bc.
        const bool escaped = code < 42 || code == 43 || (code >= 58 && code <= 63) || (code >= 91 && code <= 94)
            || code == 96 || code > 122;
        if (escaped) {
            out += '%';
            out += digits[code >> 4];
            out += digits[code & 15];
        } else {
            out += c;
        }
    }
    return out;
}
