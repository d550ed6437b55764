#pragma once

namespace msc {

enum class CharClass { Han, Latin, Digit, Other };

// Chinese characters, with 〇 and the ideographic iteration marks.
bool isHan(char32_t c);
// Latin letters with and without marks, full-width forms among them.
bool isLatinLetter(char32_t c);

// Chinese characters, Latin letters, digits (ASCII and full-width), and
// everything else.
CharClass classify(char32_t c);

} // namespace msc
