#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "SourceMap.h"

namespace msc {

// espeak-ng's Mandarin voice reads a question as it reads a statement. A
// question's last syllable (the one before ？ or ?) is raised here with an
// SSML <prosody pitch>, which the pinyin voice follows within one call.
// pinyin: a text for the pinyin voice (MandarinReader::pinyinText); markup:
// it is SSML content already, else its &, < and > are escaped. Nothing when
// the text asks no question. With a map, it receives where each part of the
// result came from in pinyin.
std::optional<std::string> raiseQuestions(std::string_view pinyin, bool markup, SourceMap* map = nullptr);

// How much higher a question's last syllable is, in percent.
inline constexpr int kQuestionRisePercent = 40;

} // namespace msc
