#pragma once

#include "speech/SynthesisSettings.h"

#include <array>
#include <string_view>
#include <vector>

// The voice tables of the engine types, as text constants (UTF-8 here, GBK in the program):
// entries separated by CR LF, fields by "|".
// Voice tables: name|description|voice code. Language table: language code|language name.
extern const std::string_view kChineseVoices;
extern const std::string_view kEnglishVoices;
extern const std::string_view kDialectVoices;
extern const std::string_view kLanguages;

// The engine types, in list order (UTF-8); the last one speaks through the web voice.
inline constexpr std::array<std::string_view, 4> kEngineTypeNames{"中文语音引擎", "英文语音引擎", "方言语音引擎",
                                                                  "多语言语音引擎"};

// Splits a voice table into entries (CR LF) and fields ("|"); a CR LF at the very end adds no entry.
// Voices show as name(description) with the third field as code; languages as their name, coded by the
// first field.
std::vector<VoiceEntry> ParseVoiceTable(std::string_view utf8Table, bool languageTable);

// The voices of an engine type (0 Chinese, 1 English, 2 dialect, 3 languages); none for any other.
std::vector<VoiceEntry> VoicesOfEngineType(int engineType);
