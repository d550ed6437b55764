/*
 * Sorts code points by fixed ranges. Digits are tested first, then Latin letters, then Han, so a
 * code point takes the first class whose ranges hold it.
 */
#include "CharClass.h"

namespace msc {

bool isHan(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3005 && c <= 0x3007) || (c >= 0x3021 && c <= 0x3029)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3134F);
}

bool isLatinLetter(char32_t c)
{
    // The Latin-1 and Latin Extended range is taken whole, except for the two arithmetic signs
    // inside it.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7)
        || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

CharClass classify(char32_t c)
{
    if ((c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19))
        return CharClass::Digit;
    if (isLatinLetter(c))
        return CharClass::Latin;
    if (isHan(c))
        return CharClass::Han;
    return CharClass::Other;
}

} // namespace msc
