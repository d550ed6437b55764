#pragma once

#include <string>
#include <string_view>

#include "VoiceTable.h"

namespace msc {

// How digits are read: the session's "rdn".
enum class NumberReading {
    ValueFirst = 0,  // as values; years before 年, codes and long digit strings digit by digit
    Values = 1,      // every number as a value
    Digits = 2,      // every digit on its own
    DigitsFirst = 3, // digit by digit unless a unit or measure word follows
};

// Rewrites a UTF-8 text the way a listener of the voice's language expects it
// read, before espeak-ng sees it. Full-width letters, digits and signs become
// their ASCII forms (full-width Chinese punctuation stays: espeak-ng pauses on
// it). For Chinese voices every number, with its sign, percent, currency,
// unit, range sign and date or time pattern, becomes Chinese characters;
// dates and times read the way a news reader says them in every mode. English
// voices keep espeak-ng's own reading of numbers, spelled one digit at a time
// for Digits, and for DigitsFirst where a run is longer than four digits or
// starts with 0. For the text content of SSML (markup set) no character is
// made that would read as markup.
std::string normaliseText(std::string_view utf8, Script language, NumberReading reading, bool markup = false);

// The rdn value as a reading; anything out of range reads as ValueFirst.
NumberReading numberReadingFrom(int rdn);

} // namespace msc
