/*
 * Decodes and encodes UTF-8 by hand. sequenceLength classifies a lead byte for both decoders:
 * isValidUtf8 checks strictly, and nextCodePoint steps leniently but always advances. appendUtf8
 * picks 1 to 4 bytes from the value's range.
 */
#include "Utf8.h"

#include <algorithm>

namespace msc {

namespace {

// Length of the sequence that starts with lead, 0 for a byte that cannot lead.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0 || pos + length > text.size())
            return false;
        // 0x7F >> length keeps the lead's payload bits. For E4 B8 80 that gives 0x4, then 0x138,
        // then 0x4E00 (一).
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[pos + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Two-byte overlongs are already refused by the C2 floor. F4 90 and above decode past
        // 0x10FFFF and fail here.
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
        pos += length;
    }
    return true;
}

char32_t nextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = sequenceLength(lead);
    // A byte that cannot lead, or a stray continuation byte, comes back as its own value, one byte
    // on.
    if (length <= 1) {
        ++pos;
        return lead;
    }
    char32_t c = lead & (0x7F >> length);
    // Continuation bytes are not checked here; the bits are taken as they are.
    for (std::size_t i = 1; i < length && pos + i < text.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    // A sequence cut short at the end never moves pos past the text.
    pos = std::min(pos + length, text.size());
    return c;
}

void appendUtf8(std::string& out, char32_t c)
{
    // The byte count follows from the value: below 0x80 one byte, below 0x800 two, below 0x10000
    // three, else four.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace msc
