#pragma once

#include "speech/AudioCollection.h"
#include "speech/TextTrail.h"

#include <functional>
#include <string>

class SoundOutput;
class SpeechSdk;
class SynthesisView;
class WavPlayer;
struct SpeechState;

// One press of "开始合成": the input checks, then either the web route or a whole engine run
// (end the previous session, begin one, put the text, collect the audio, play and keep it).
// Runs on the GUI thread; the window handles its events only between audio pieces.
class SynthesisRun {
public:
    using Limits = AudioCollectionLimits;

    SynthesisRun(SpeechSdk& sdk, SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer);
    SynthesisRun(SpeechSdk& sdk, SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer, Limits limits);

    // The multi-language engine type goes here instead of to the engine.
    void setWebRoute(std::function<void()> route) { webRoute_ = std::move(route); }
    // Where the result is heard; without one, it is taken to be heard.
    void setSoundOutput(const SoundOutput* sound) { sound_ = sound; }
    // Told of each result as it starts playing, with where its audio stands in its text (an
    // empty trail when the engine does not say).
    void setPlayedListener(std::function<void(TextTrail)> listener) { played_ = std::move(listener); }

    // Click handler of 按钮_开始合成. Ignored while a run is collecting audio.
    void StartSynthesis();

    // True while a run is collecting audio (the window may then be handling an event inside it).
    bool running() const { return running_; }
    // Makes a collecting run return at its next step without calling the engine or touching the
    // view again: for the close of the main window, which then ends the session and releases
    // the engine. Has no effect when no run is collecting.
    void requestStop() { stopRequested_ = running_; }

    // Parts of the run, public for the tests and the web route.
    int BeginSynthesisSession();
    void SetSynthesisBusy(bool busy);

private:
    // text: as put, for the trail.
    void CollectSynthesisAudio(const std::string& text);
    CollectOutcome collect(std::string& audio, TextTrail& trail);

    SpeechSdk& sdk_;
    SpeechState& state_;
    SynthesisView& view_;
    WavPlayer& wavPlayer_;
    Limits limits_;
    std::function<void()> webRoute_;
    const SoundOutput* sound_ = nullptr;
    std::function<void(TextTrail)> played_;
    bool running_ = false;
    bool stopRequested_ = false;
};
