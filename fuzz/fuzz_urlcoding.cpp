// Percent coding of addresses and form values: UrlEncode, UrlDecode,
// encodeURIComponent (GBK and UTF-16 forms), percentEncodeUnsafeBytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "net/CodePages.h"
#include "net/UrlCoding.h"

namespace {

bool printableAscii(const std::string& text)
{
    for (const char c : text)
        if (c <= 0x20 || c >= 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string decoded = UrlDecode(text);
    check(decoded.size() <= text.size());

    // What a request line carries decodes to what the text itself decodes to.
    const std::string safe = percentEncodeUnsafeBytes(text);
    check(printableAscii(safe) && safe.size() <= 3 * text.size());
    check(UrlDecode(safe) == decoded);

    // The encoders speak the text's UTF-8 form, and nothing else reaches the line.
    const std::string utf8 = GbkToUtf8(text);
    for (const bool keep : {true, false}) {
        const std::string encoded = UrlEncode(text, keep);
        check(printableAscii(encoded) && encoded.size() <= 3 * utf8.size());
        check(UrlDecode(encoded) == utf8);
    }
    const std::string component = encodeURIComponent(text);
    check(printableAscii(component) && component.size() <= 9 * text.size());
    check(UrlDecode(component) == utf8);

    // The same bytes read as UTF-16LE units: empty exactly for a lone surrogate.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    bool lone = false;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] <= 0xDFFF)
            ++i;
        else if (units[i] >= 0xD800 && units[i] <= 0xDFFF)
            lone = true;
    }
    const std::string fromUnits = encodeURIComponent(std::u16string_view(units));
    check(printableAscii(fromUnits) && fromUnits.size() <= 9 * units.size());
    check(fromUnits.empty() == (lone || units.empty()));
    if (!lone && units.find(u'\0') == std::u16string::npos)
        check(UrlDecode(fromUnits) == Utf16ToMultiByte(units, CodePage::Utf8));
    return 0;
}
