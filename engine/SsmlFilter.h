#pragma once

#include <string>
#include <string_view>

#include "SourceMap.h"

namespace msc {

// Rewrites a caller's SSML (UTF-8) into well-formed markup with which
// espeak-ng can neither open a file nor start a program, and which leaves no
// element open for the next text:
// - one <speak> root; <p>, <s>, <break>, <prosody>, <emphasis>, <say-as> and
//   <sub> are kept with attribute values from a fixed set, numbers clamped;
// - <audio> gives way to its alternative content; <metadata>, <desc> and
//   the like are dropped with their content; every other element (<voice>,
//   <phoneme>, <mark>, xml:base, ...) is dropped and its content kept;
// - comments, declarations and processing instructions go; CDATA becomes text;
// - character references become the characters they stand for, so that what
//   is spoken can be checked like any other text;
// - elements nest at most kSsmlDepth deep; what is still open at the end is
//   closed.
// With a map, it receives where each part of the result came from in utf8.
std::string sanitizeSsml(std::string_view utf8, SourceMap* map = nullptr);

// The character of the reference ("&amp;", "&#20320;") at text[pos] == '&',
// with length set to the reference's; 0 when none starts there.
char32_t characterReference(std::string_view text, std::size_t pos, std::size_t& length);

inline constexpr int kSsmlDepth = 8;
// The longest pause a <break> may ask for.
inline constexpr int kLongestBreakMs = 10000;

} // namespace msc
