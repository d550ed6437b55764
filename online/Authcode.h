#pragma once

#include <cstdint>
#include <string>

// The authcode cipher that the product-information service speaks: an MD5-keyed XOR stream with a
// four-character time key in front, an expiry and an MD5 check of the plain text. Texts are bytes.

// Sources of time that the cipher depends on; tests fix them.
struct AuthcodeClock {
    std::uint64_t windowsTicks = 0; // 100-nanosecond ticks since 1601: the seed of the time key
    std::int64_t unixSeconds = 0;   // now, for the expiry check
    static AuthcodeClock now();
};

// keyC + Base64 of the enciphered data with every "=" removed. expiry is written into the data as ten
// digits (0: never expires).
std::string AuthcodeEncode(const std::string& plain, const std::string& key, std::int64_t expiry = 0,
                           const AuthcodeClock& clock = AuthcodeClock::now());

// The plain text, or empty text when the input is malformed, has expired or fails the MD5 check.
// Accepts Base64 with or without its "=" padding.
std::string AuthcodeDecode(const std::string& cipher, const std::string& key,
                           const AuthcodeClock& clock = AuthcodeClock::now());

// Form-value escaping as the service expects it: every byte below 42, "+", 58 to 63, 91 to 94, 96 and
// above 122 becomes "%" and two upper-case hex digits.
std::string EscapeFormValue(const std::string& text);

// Lower-case hex MD5 of the bytes.
std::string md5Hex(const std::string& bytes);
