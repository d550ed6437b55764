#include "Speakable.h"

#include "Utf8.h"

namespace msc {

bool isSpeakable(char32_t c)
{
    if (c < 0x80)
        return c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r';
    return (c >= 0xA0 && c <= 0x24F) || // Latin-1 and Latin Extended A and B
        (c >= 0x1E00 && c <= 0x1EFF) || // Latin Extended Additional
        (c >= 0x2010 && c <= 0x205E) || // general punctuation, without format controls
        (c >= 0x20A0 && c <= 0x20C0) || // currency
        (c >= 0x2100 && c <= 0x218B) || // letterlike signs, number forms
        (c >= 0x2460 && c <= 0x24FF) || // enclosed numbers
        (c >= 0x2E80 && c <= 0x2FDF) || // CJK radicals
        (c >= 0x3000 && c <= 0x303F) || // CJK punctuation
        (c >= 0x3400 && c <= 0x4DBF) || // CJK extension A
        (c >= 0x4E00 && c <= 0x9FFF) || // CJK unified ideographs
        (c >= 0xF900 && c <= 0xFAFF) || // CJK compatibility ideographs
        (c >= 0xFE30 && c <= 0xFE4F) || // CJK compatibility forms
        (c >= 0xFF01 && c <= 0xFFEE) || // full-width and half-width forms
        (c >= 0x20000 && c <= 0x3134F); // CJK extensions B and beyond
}

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiLetterOrDigit(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// espeak-ng 1.51 overflows a buffer on its stack when it spells a chain of single letters each followed
// by a dot ("A.B.C." ...) of about 45 letters or more. Every eighth dot of such a chain becomes a space:
// the same length, so the map stands, and the letters are still spelled.
void breakLetterChains(std::string& text)
{
    constexpr std::size_t kLettersAtOnce = 8;
    std::size_t chain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool chained = isAsciiLetter(text[i]) && i + 1 < text.size() && text[i + 1] == '.'
            && (i == 0 || !isAsciiLetterOrDigit(text[i - 1]));
        if (!chained) {
            chain = 0;
            continue;
        }
        if (++chain % kLettersAtOnce == 0)
            text[i + 1] = ' ';
        ++i;
    }
}

} // namespace

std::string speakableText(std::string_view utf8, SourceMap* map)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        if (map)
            map->add(out.size(), start);
        if (isSpeakable(nextCodePoint(utf8, pos)))
            out.append(utf8.substr(start, pos - start));
        else
            out += ' ';
    }
    if (map)
        map->finish(out.size(), utf8.size());
    breakLetterChains(out);
    return out;
}

} // namespace msc
