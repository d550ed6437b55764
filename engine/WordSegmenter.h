#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace msc {

class MandarinLexicon;
class UserLexicon;

// Splits a run of Chinese characters into words: of all the ways to cut it
// into words of the lexicons, the one whose words are most probable together
// (the product of their frequencies), found by dynamic programming over the
// graph of the words that start at each character. A word of the user's
// lexicon counts as certain. A character in no word stands alone.
// simplified: the run's characters in simplified form, for the built-in
// lexicon; original: the same characters as written, for the user's.
// Returns the length in characters of each word, in order.
std::vector<std::size_t> segmentWords(const std::u32string& simplified, const std::u32string& original,
                                      const MandarinLexicon& lexicon, const UserLexicon* user);

} // namespace msc
