/*
 * Gives the normaliser's parts their shared character tests: which characters count as Chinese
 * punctuation, and what stands before a position once spaces and tabs are skipped.
 */
#include "NormaliserText.h"

namespace msc {

bool isChinesePunctuation(char32_t c)
{
    // Characters of U+3000 to U+303F that isHan accepts are left out.
    if ((c >= 0x3000 && c <= 0x303F && !isHan(c)) || (c >= 0xFE30 && c <= 0xFE4F))
        return true;
    // full-width signs, not its digits and letters
    return (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40)
        || (c >= 0xFF5B && c <= 0xFF65);
}

char32_t charBefore(TextView text, std::size_t pos)
{
    while (pos > 0 && isSpace(text[pos - 1]))
        --pos;
    return pos > 0 ? text[pos - 1] : 0;
}

bool endsWith(TextView text, std::size_t pos, TextView word)
{
    while (pos > 0 && isSpace(text[pos - 1]))
        --pos;
    return text.substr(0, pos).ends_with(word);
}

} // namespace msc
