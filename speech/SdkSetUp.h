#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class SpeechSdk;
class SynthesisView;
struct SpeechState;

// The engine's configuration: server_url, appid, timeout, coding_libs, max_text_size, in that order.
std::string SdkConfiguration();

// What the user is told when no engine library could be bound: where it was looked for, or which
// file there could not be loaded (GBK).
std::string EngineLibraryFailureText(const SpeechSdk& sdk);

// Start-up: the library is located, fillOptionLists fills every option list and loads the
// settings, the engine is initialised and the status pane shows the outcome: without a library, where
// it was looked for. An engine that started is handed the user's pronunciation dictionary
// (userLexicon, when not empty), if the library can take one; the file need not exist.
void SetUpSpeechSdk(SpeechSdk& sdk, const std::vector<std::filesystem::path>& directories, SynthesisView& view,
                    const std::function<void()>& fillOptionLists, const std::filesystem::path& userLexicon = {});

// The user's pronunciation dictionary in the settings directory.
inline constexpr const char* kUserLexiconFileName = "lexicon.txt";

// Ends the held session with the hints "正常关闭"; 0 when none is held. The id is kept.
int EndSpeechSession(SpeechSdk& sdk, const SpeechState& state);
void ReleaseSpeechSdk(SpeechSdk& sdk);
