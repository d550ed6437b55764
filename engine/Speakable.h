#pragma once

#include <string>
#include <string_view>

#include "SourceMap.h"

namespace msc {

// Whether a character may reach espeak-ng 1.51. Only what the voices of this
// library are for passes: ASCII and Latin letters with their marks and
// symbols, Chinese characters, CJK and full-width punctuation, digits,
// currency, letterlike and number signs. Characters of other scripts made
// espeak-ng read freed memory, so they are left out, with control characters
// that espeak-ng would take as commands.
bool isSpeakable(char32_t c);

// The UTF-8 text with every character that is not speakable turned into a
// space, and long chains of dotted letters broken up; with a map,
// where each character of the result came from.
std::string speakableText(std::string_view utf8, SourceMap* map = nullptr);

} // namespace msc
