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

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// espeak-ng 1.51 overflows a buffer on its stack when it spells a long chain of letters each followed by
// dots ("A.B.C." ..., "A..B..", "é.é.") of about 45 letters or more in one clause; a space, a comma or a
// semicolon between them does not stop it, a line break does. Within a run without blanks, every eighth
// dot that does not follow a digit becomes a line break: the same length, so the map stands, and the
// letters are still spelled. Decimal numbers keep their points.
void breakDottedRuns(std::string& text)
{
    constexpr int kDotsAtOnce = 8;
    int dots = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isBlank(text[i])) {
            dots = 0;
        } else if (text[i] == '.' && i > 0 && !(text[i - 1] >= '0' && text[i - 1] <= '9') && ++dots == kDotsAtOnce) {
            text[i] = '\n';
            dots = 0;
        }
    }
}

// A dot that starts a word before a letter (".A", ".é") is another such fault: a dozen of them before
// accented letters, a hundred before plain ones, overflow the same buffer in one text, whatever stands
// between them. Such a dot becomes a space (".NET" is read as "NET").
void blankLeadingDots(std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const bool startsWord = i == 0 || isBlank(text[i - 1]);
        const unsigned char next = static_cast<unsigned char>(text[i + 1]);
        const bool letterFollows = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next >= 0x80;
        if (text[i] == '.' && startsWord && letterFollows)
            text[i] = ' ';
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
    breakDottedRuns(out);
    blankLeadingDots(out);
    return out;
}

} // namespace msc
