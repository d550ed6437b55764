#pragma once

#include "NormaliserText.h"
#include "SourceMap.h"

namespace msc {

// The punctuation and signs of a text whose numbers are already read for a
// Chinese voice (NumberReader.h), made into what the voice pauses on or
// says in Chinese. Where the text around is Chinese (the letter before, or at
// the start the one after, is Chinese), ASCII , . ? ! ; : become ，。？！；：
// (". " after a word followed by a letter stays: a file name); ".." and
// "..." become ……; a line break after Chinese gets a 。 unless a pause mark
// is there already. The signs espeak-ng would say in English are read in
// Chinese (+ 加, = 等于, × 乘, ÷ 除以, / between Chinese words 或) or, where
// they are only layout (runs, *, ~, #, @, %, \), left out. A lone word of
// capitals there is spelled "V I P" so that the English voice says each
// letter. Beside Latin letters everything stays for the English voice. For
// SSML content (markup set) "&" is never touched. With a map, it receives
// where each part of the result came from (positions are characters).
Text punctuateChinese(TextView text, bool markup, SourceMap* map = nullptr);

} // namespace msc
