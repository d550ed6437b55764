#pragma once

#include "speech/SynthesisSettings.h"

#include <array>
#include <string_view>

// The items of the fixed option lists, in list order (UTF-8 here, GBK in the program), shared by the
// window's lists and the command line's options.
namespace OptionVocabulary {

inline constexpr std::array<std::string_view, 5> kSpeeds{"最慢", "较慢", "正常", "较快", "最快"};
inline constexpr std::array<std::string_view, 5> kVolumes{"最低", "较低", "正常", "较高", "最高"};
inline constexpr std::array<std::string_view, 2> kTextTypes{"普通", "ssml"};
inline constexpr std::array<std::string_view, 7> kTextEncodings{"AUTO",    "GB2312",  "GBK", "BIG5",
                                                                "UNICODE", "GB18030", "UTF8"};
inline constexpr std::array<std::string_view, 4> kNumberReadings{"数值优先", "完全数值", "完全字符串", "字符串优先"};
// The background list holds "无", then "1" to this.
inline constexpr int kBackgroundSounds = 11;
inline constexpr std::array<std::string_view, 7> kAudioEncodings{"raw",       "amr",   "amr-fx",  "amr-wb",
                                                                 "amr-wb-fx", "speex", "speex-wb"};
inline constexpr std::array<std::string_view, 2> kAudioFormats{"audio/L16;rate=8000", "audio/L16;rate=16000"};

} // namespace OptionVocabulary

// The choices of a first start, as "默认值" sets them: the first Chinese voice, 正常 speed and volume,
// 普通 text in GB2312, numbers 数值优先, no background, speex at level 7, 16000 Hz.
SynthesisSettings DefaultSynthesisSettings();
