#pragma once

#include "speech/HeardTextFollower.h"
#include "speech/SdkSetUp.h"
#include "speech/SpeechPlayback.h"
#include "speech/SpeechSdk.h"
#include "speech/SynthesisRun.h"

#include <filesystem>
#include <functional>
#include <vector>

// The speech subsystem as the main window uses it: the engine binding, the synthesis run,
// playback and export, over the program's SpeechState.
class SpeechSynthesis {
public:
    struct Options {
        // Where the engine library is looked for before the system's library path (the program's directory).
        std::vector<std::filesystem::path> libraryDirectories;
        // Where the save dialog opens; empty keeps the dialog's last directory.
        std::filesystem::path exportDirectory;
        SynthesisRun::Limits limits;
        // Where the players sound; without one, results are taken to be heard.
        const SoundOutput* soundOutput = nullptr;
    };

    SpeechSynthesis(SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer, MediaCommands& media,
                    Dialogs& dialogs, Options options);

    // Last step of start-up; fillOptionLists fills the option lists and loads the settings;
    // userLexicon is the user's pronunciation dictionary, empty for none.
    void SetUpSpeechSdk(const std::function<void()>& fillOptionLists, const std::filesystem::path& userLexicon = {});
    // First steps of the close query, before the settings are saved: a collecting run is
    // stopped, the held session ended with "正常关闭", and the engine released only when that
    // end returned 0.
    void ShutDown();

    // Click handlers.
    void StartSynthesis() { run_.StartSynthesis(); }
    void StopPlayback();
    void PauseOrResumePlayback();
    void ExportSpeech() { playback_.ExportSpeech(); }
    // The text was edited: what plays no longer marks it.
    void ForgetHeardText() { follower_.forget(); }

    // The multi-language engine type runs this in place of the engine.
    void setWebRoute(std::function<void()> route) { run_.setWebRoute(std::move(route)); }

    SpeechSdk& sdk() { return sdk_; }
    SynthesisRun& run() { return run_; }
    HeardTextFollower& follower() { return follower_; }
    MediaCommands& media() { return media_; }
    const SoundOutput* soundOutput() const { return options_.soundOutput; }

private:
    SpeechState& state_;
    SynthesisView& view_;
    MediaCommands& media_;
    Options options_;
    SpeechSdk sdk_;
    SynthesisRun run_;
    SpeechPlayback playback_;
    HeardTextFollower follower_;
};
