/*
 * Checks and rewrites pinyin syllables stored as UTF-8 bytes. A syllable is lower-case ASCII
 * letters or the two-byte ü, followed by one tone digit from 1 to 5. toneOf and withTone call
 * isSyllable before they touch the last byte. parsePinyin lowers and folds each space-separated
 * piece, then runs it through the same check.
 */
#include "Pinyin.h"

namespace msc {

namespace {

constexpr std::string_view kUmlaut = "\xC3\xBC"; // ü
// Counted in bytes, so isSyllable accepts 2 to 9 bytes: up to 8 bytes of letters, then the tone
// digit.
constexpr std::size_t kLongestSyllable = 8;      // "zhuang" and erhua's r, with ü taking two bytes

bool isLetters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The ü pair is consumed as one letter; a stray C3 or BC byte on its own fails the a-z
        // test below.
        if (text.substr(i, 2) == kUmlaut) {
            ++i;
            continue;
        }
        if (text[i] < 'a' || text[i] > 'z')
            return false;
    }
    return !text.empty();
}

} // namespace

int toneOf(std::string_view syllable)
{
    if (!isSyllable(syllable))
        return 0;
    // isSyllable has already checked that the last byte is '1'..'5', so "hang2" gives 2.
    return syllable.back() - '0';
}

std::string withTone(std::string_view syllable, int tone)
{
    if (!isSyllable(syllable) || tone < 1 || tone > 5)
        return std::string(syllable);
    std::string out(syllable.substr(0, syllable.size() - 1));
    out += static_cast<char>('0' + tone);
    return out;
}

bool isSyllable(std::string_view syllable)
{
    if (syllable.size() < 2 || syllable.size() > kLongestSyllable + 1)
        return false;
    const char tone = syllable.back();
    return tone >= '1' && tone <= '5' && isLetters(syllable.substr(0, syllable.size() - 1));
}

std::optional<std::vector<std::string>> parsePinyin(std::string_view text)
{
    std::vector<std::string> syllables;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        std::string syllable;
        for (std::size_t i = pos; i < end; ++i) {
            const char c = text[i];
            // Capitals are lowered, and v, V and Ü all become ü, so "LV4" and "lÜ4" both give
            // "lü4".
            if (c >= 'A' && c <= 'Z')
                syllable += static_cast<char>(c - 'A' + 'a');
            else if (c == 'v' || c == 'V')
                syllable += kUmlaut;
            else if (text.substr(i, 2) == "\xC3\x9C") { // Ü
                syllable += kUmlaut;
                ++i;
            } else
                syllable += c;
        }
        if (!isSyllable(syllable))
            return std::nullopt;
        syllables.push_back(std::move(syllable));
        pos = end;
    }
    // Empty or all-space input gives nothing rather than an empty list.
    if (syllables.empty())
        return std::nullopt;
    return syllables;
}

} // namespace msc
