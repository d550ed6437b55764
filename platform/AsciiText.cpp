/*
 * Implements the ASCII-only text helpers. Case mapping, case-blind comparison and search act on
 * A-Z and a-z alone. Every other byte, including those of multi-byte GBK or UTF-8 text, is
 * compared and copied unchanged. The trim, strip and hex helpers return new strings, while
 * replaceAll rewrites its argument in place.
 */
#include "platform/AsciiText.h"

#include <algorithm>

namespace {

char lowerByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameNoCase(char a, char b)
{
    return lowerByte(a) == lowerByte(b);
}

} // namespace

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerByte);
    return out;
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameNoCase);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

size_t findNoCase(std::string_view text, std::string_view part)
{
    const auto at = std::search(text.begin(), text.end(), part.begin(), part.end(), sameNoCase);
    // An empty part matches at 0, as std::search returns the start for an empty pattern.
    return at == text.end() ? std::string_view::npos : static_cast<size_t>(at - text.begin());
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string trimmed(std::string_view text, std::string_view blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // Example: "  ab \t" with the default blanks gives first 2 and last 3, so length 2 and "ab";
    // text made only of blanks returns empty.
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

std::string trimSpaces(std::string_view text)
{
    return trimmed(text, " ");
}

std::string withoutSpaces(std::string_view text)
{
    std::string out(text);
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return out;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with)
{
    // find of an empty string matches at every position, so the loop below would never end.
    if (what.empty())
        return;
    std::string out;
    size_t from = 0;
    // Each search starts after the last match in the original text, so inserted text is never
    // searched. Example: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    out.append(text, from);
    text = std::move(out);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string lowerHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // High nibble first: byte 0xA5 gives 'a' then '5'.
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}
