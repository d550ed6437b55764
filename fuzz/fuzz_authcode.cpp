// The authcode cipher of the product-information service: AuthcodeDecode over
// arbitrary answers gives nothing or a text that passed its check; what
// AuthcodeEncode writes decodes back; form values escape and decode back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "net/UrlCoding.h"
#include "online/Authcode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    AuthcodeClock clock;
    clock.windowsTicks = in.ConsumeIntegral<std::uint64_t>();
    clock.unixSeconds = in.ConsumeIntegralInRange<std::int64_t>(0, 9'999'999'999);
    const std::string key = in.ConsumeRandomLengthString(40);
    const std::string text = in.ConsumeRemainingBytesAsString();

    // An answer decodes to nothing, or to a text that fits in it and that the cipher itself gives
    // back the same way.
    const std::string plain = AuthcodeDecode(text, key, clock);
    if (!plain.empty()) {
        check(plain.size() + 26 <= text.size() * 3 / 4);
        check(AuthcodeDecode(AuthcodeEncode(plain, key, 0, clock), key, clock) == plain);
    }

    // The text as a plain text: it comes back, with or without the Base64 padding, only under its
    // own key and only before it expires.
    if (!text.empty()) {
        const std::string cipher = AuthcodeEncode(text, key, 0, clock);
        check(cipher.find('=') == std::string::npos);
        check(AuthcodeDecode(cipher, key, clock) == text);
        const std::string padded = cipher + std::string((4 - (cipher.size() - 4) % 4) % 4, '=');
        check(AuthcodeDecode(padded, key, clock) == text);
        check(AuthcodeDecode(cipher, key + "x", clock).empty());
        if (clock.unixSeconds > 0) {
            check(AuthcodeDecode(AuthcodeEncode(text, key, clock.unixSeconds, clock), key, clock).empty());
            check(AuthcodeDecode(AuthcodeEncode(text, key, clock.unixSeconds + 1, clock), key, clock) == text
                  || clock.unixSeconds + 1 > 9'999'999'999);
        }
    }

    const std::string escaped = EscapeFormValue(text);
    check(escaped.size() <= 3 * text.size() && UrlDecode(escaped) == text);
    return 0;
}
