#pragma once

#include <vector>

#include "MandarinWord.h"

namespace msc {

// Readings of characters with more than one reading (行, 长, 还, 得 ...) that
// stand as words of their own, decided by the words beside them in the same
// run; a word from a lexicon as a whole, or from the user's, keeps its
// reading. The rules run left to right, so a rule may look at the reading
// already given to the word before.
void applyContextRules(std::vector<MandarinWord>& words);

} // namespace msc
