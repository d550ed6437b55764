/*
 * Percent-encodes and decodes text for request addresses and bodies. UrlEncode works over the
 * UTF-8 bytes of GBK text, encodeURIComponent over UTF-16 code units with JavaScript's kept set,
 * and percentEncodeUnsafeBytes over raw bytes. Every escape is written through appendPercent, so
 * hex digits are always upper case. UrlDecode turns each complete escape back into one byte.
 */
#include "net/UrlCoding.h"

#include "net/CodePages.h"
#include "platform/AsciiText.h"

namespace {

const char hexDigits[] = "0123456789ABCDEF";

// Each byte becomes three characters, which is why the encoders reserve three times their input;
// byte 0x2B gives %2B.
void appendPercent(std::string& out, unsigned char byte)
{
    out.push_back('%');
    out.push_back(hexDigits[byte >> 4]);
    out.push_back(hexDigits[byte & 0x0F]);
}

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isUriUnreserved(char16_t unit)
{
    // Units from 0x80 up are never kept, so the narrowing to char below only ever sees ASCII.
    if (unit >= 0x80)
        return false;
    const char c = static_cast<char>(unit);
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
        return true;
    default:
        return isAsciiAlphanumeric(c);
    }
}

// Writes the code point's UTF-8 form as escapes: U+20AC gives the bytes E2 82 AC, so %E2%82%AC.
// ASCII that is not kept, such as a space, gives a single escape, %20.
void appendUtf8Percent(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        appendPercent(out, static_cast<unsigned char>(codePoint));
    } else if (codePoint < 0x800) {
        appendPercent(out, static_cast<unsigned char>(0xC0 | codePoint >> 6));
        appendPercent(out, static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        appendPercent(out, static_cast<unsigned char>(0xE0 | codePoint >> 12));
        appendPercent(out, static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F)));
        appendPercent(out, static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    } else {
        appendPercent(out, static_cast<unsigned char>(0xF0 | codePoint >> 18));
        appendPercent(out, static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F)));
        appendPercent(out, static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F)));
        appendPercent(out, static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

std::string UrlEncode(std::string_view gbkText, bool keepUnreserved)
{
    const std::string utf8Text = GbkToUtf8(gbkText);
    std::string out;
    out.reserve(utf8Text.size() * 3);
    for (const char c : utf8Text) {
        // Bytes of multi-byte UTF-8 sequences are negative as char, fail the letter test and are
        // always escaped; "a b" becomes a%20b.
        if (keepUnreserved && (isAsciiAlphanumeric(c) || c == '-' || c == '.'))
            out.push_back(c);
        else
            appendPercent(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string UrlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs both following characters to be hex digits; otherwise the '%' is copied
        // and scanning resumes at the next character, so "%zz" stays as written.
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0
            && hexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigitValue(text[i + 1]) << 4 | hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string encodeURIComponent(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (isUriUnreserved(unit)) {
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return {};
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return {};
            // A pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600, which becomes four UTF-8 bytes. i then skips the low half.
            const char32_t codePoint = 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            appendUtf8Percent(out, codePoint);
            ++i;
        } else {
            appendUtf8Percent(out, unit);
        }
    }
    return out;
}

std::string encodeURIComponent(std::string_view gbkText)
{
    std::u16string units = MultiByteToUtf16(gbkText, CodePage::Gbk);
    units.pop_back();
    return encodeURIComponent(std::u16string_view(units));
}

std::string percentEncodeUnsafeBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        // Printable ASCII, "%" included, passes unchanged, so existing escapes are not escaped
        // twice: "a b%41" becomes a%20b%41.
        if (c <= 0x20 || c >= 0x7F)
            appendPercent(out, c);
        else
            out += byte;
    }
    return out;
}
