#pragma once

#include <vector>

#include "MandarinWord.h"

namespace msc {

class MandarinLexicon;

// The tone changes a listener expects, on words that already have their
// readings (the third-tone change is left to the speech back end):
// - 一 on its own: yī when counted or named (十一, 一九九零, 第一, 一月, 星期一,
//   before 十 or a digit, at the end); neutral between a verb and itself
//   (看一看); otherwise yí before a fourth tone and yì before the others;
// - 不 on its own: neutral between a word and itself (是不是, 喜不喜欢),
//   bú before a fourth tone;
// - neutral tones of particles (们) and of a verb said twice (看看, 试试);
//   儿 after a word is light, to be joined to it (玩儿).
// Words from the user's lexicon are read as written.
void applyToneChanges(std::vector<MandarinWord>& words, const MandarinLexicon& lexicon);

} // namespace msc
