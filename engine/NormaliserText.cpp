#include "NormaliserText.h"

namespace msc {

bool isHan(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3005 && c <= 0x3007) || (c >= 0x3021 && c <= 0x3029)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3134F);
}

bool isLatinLetter(char32_t c)
{
    return isAsciiLetter(c) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF)
        || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

bool isChinesePunctuation(char32_t c)
{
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
