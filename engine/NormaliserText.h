#pragma once

#include <string>
#include <string_view>

#include "CharClass.h"

// The character classes and the text type shared by the normaliser's parts.
namespace msc {

using Text = std::u32string;
using TextView = std::u32string_view;

inline bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool isUpper(char32_t c)
{
    return c >= 'A' && c <= 'Z';
}
inline bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t';
}

// Punctuation of Chinese text: the CJK marks (，。、「」...) and the full-width ones (！？（）...).
bool isChinesePunctuation(char32_t c);

// The character before pos, spaces skipped; 0 at the start.
char32_t charBefore(TextView text, std::size_t pos);
// Whether the text before pos, spaces skipped, ends with word.
bool endsWith(TextView text, std::size_t pos, TextView word);

} // namespace msc
