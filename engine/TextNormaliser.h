#pragma once

#include <string>
#include <string_view>

#include "SourceMap.h"
#include "VoiceTable.h"

namespace msc {

// How digits are read: the session's "rdn".
enum class NumberReading {
    ValueFirst = 0,  // as values; years before 年 digit by digit, codes and long digit strings as codes
    Values = 1,      // every number as a value
    Digits = 2,      // every digit on its own
    DigitsFirst = 3, // digit by digit unless a unit or measure word follows
};

// Rewrites a UTF-8 text the way a listener of the voice's language expects it
// read, before espeak-ng sees it. Full-width letters, digits and signs become
// their ASCII forms (full-width Chinese punctuation stays: espeak-ng pauses on
// it). For Chinese voices every number, with its sign, percent, currency,
// unit and date or time pattern, and the signs that join numbers (ranges,
// sums, fractions, ratios), become Chinese words (NumberReader.h); phone and
// service numbers and codes are said digit by digit with 幺; then ASCII
// punctuation and line breaks in Chinese become the Chinese marks espeak-ng
// pauses on, and signs it would say in English are read in Chinese or left
// out (Punctuation.h). The output holds no ASCII digit. English voices keep
// espeak-ng's own reading of numbers, spelled one digit at a time for
// Digits, and for DigitsFirst where a run is longer than four digits or
// starts with 0. For the text content of SSML (markup set) no character is
// made that would read as markup. With a map, it receives where each part of
// the result came from in utf8.
std::string normaliseText(std::string_view utf8, Script language, NumberReading reading, bool markup = false,
                          SourceMap* map = nullptr);

// The rdn value as a reading; anything out of range reads as ValueFirst.
NumberReading numberReadingFrom(int rdn);

} // namespace msc
