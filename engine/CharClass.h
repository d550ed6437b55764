#pragma once

namespace msc {

enum class CharClass { Han, Latin, Digit, Other };

// Chinese characters (with 〇 and the ideographic iteration marks), Latin
// letters (with full-width forms and accented letters), digits (ASCII and
// full-width), and everything else.
CharClass classify(char32_t c);

} // namespace msc
