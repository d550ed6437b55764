#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msc {

// A pinyin syllable with its tone digit, "hang2": lower-case letters (ü for
// u-umlaut), then 1-4, or 5 for the neutral tone.

// The tone digit of a syllable, 0 when it is none (a character left as it is).
int toneOf(std::string_view syllable);
// The syllable with its tone replaced; anything that is no syllable stays.
std::string withTone(std::string_view syllable, int tone);
// Whether the text is one syllable as above.
bool isSyllable(std::string_view syllable);

// Pinyin as a person writes it ("Lv4 se4", "nü3  ren2"): syllables split at
// spaces, letters lowered, v for ü. Nothing when a piece is not a syllable
// with a tone digit.
std::optional<std::vector<std::string>> parsePinyin(std::string_view text);

} // namespace msc
