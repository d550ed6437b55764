// The code page conversions every answer and name goes through: GbkToUtf8,
// Utf8ToGbk, Utf8BytesToGbk, UnescapeUnicode, and MultiByteToUtf16 /
// Utf16ToMultiByte under the first byte's code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "net/CodePages.h"

namespace {

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t codePoint = 0;
        if (c < 0x80)
            length = 1, codePoint = c;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2, codePoint = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, codePoint = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, codePoint = c & 0x07;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        if ((length == 3 && codePoint < 0x800) || (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF))
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string_view upToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // GBK (as GB18030) to UTF-8: always valid, at most three bytes per byte read.
    const std::string utf8 = GbkToUtf8(text);
    check(validUtf8(utf8) && utf8.find('\0') == std::string::npos && utf8.size() <= 3 * text.size());

    // UTF-8 to GB18030 and back gives the text up to its first NUL; invalid UTF-8 gives nothing.
    const std::string gbk = Utf8ToGbk(text);
    check(gbk.size() <= 2 * text.size() && gbk.find('\0') == std::string::npos);
    if (validUtf8(text))
        check(GbkToUtf8(gbk) == upToNul(text));
    else
        check(gbk.empty());

    // The never-failing form: one GBK character or "?" per UTF-8 sequence at most.
    const std::string lossy = Utf8BytesToGbk(text);
    check(lossy.size() <= text.size());
    if (validUtf8(text) && text.find('\0') == std::string::npos && lossy.find('?') == std::string::npos)
        check(GbkToUtf8(lossy).size() <= text.size());

    // Escapes only shrink the text.
    const std::string unescaped = UnescapeUnicode(text);
    check(unescaped.size() <= text.size());

    if (size > 0) {
        static constexpr int pages[] = {CodePage::Gbk,     CodePage::Big5, CodePage::Utf16Le,
                                        CodePage::Gb18030, CodePage::Utf8, 437};
        const int page = pages[data[0] % 6];
        const std::string_view rest = text.substr(1);
        const std::u16string units = MultiByteToUtf16(rest, page);
        if (page == 437) {
            check(units.empty());
        } else {
            // One zero unit, at the end, and never more units than bytes.
            check(!units.empty() && units.back() == 0 && units.find(u'\0') == units.size() - 1);
            check(units.size() <= rest.size() + 1);
        }
        std::u16string aligned;
        for (size_t i = 0; i + 1 < rest.size(); i += 2)
            aligned.push_back(static_cast<char16_t>(static_cast<unsigned char>(rest[i])
                                                    | static_cast<unsigned char>(rest[i + 1]) << 8));
        const std::string bytes = Utf16ToMultiByte(aligned, page);
        check(page == 437 ? bytes.empty() : bytes.size() <= 4 * aligned.size());
        if (page == CodePage::Utf8)
            check(validUtf8(bytes));
    }
    return 0;
}
