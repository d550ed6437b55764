/*
 * Owns the SpeechSdk and builds the run, playback and follower over it. The stop and pause
 * handlers forward their click and then let the follower catch up with the player.
 */
#include "speech/SpeechSynthesis.h"

// run_ and playback_ take sdk_ and parts of options_, so sdk_ and options_ must stay declared
// before them.
SpeechSynthesis::SpeechSynthesis(SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer, MediaCommands& media,
                                 Dialogs& dialogs, Options options)
    : state_(state), view_(view), media_(media), options_(std::move(options)),
      run_(sdk_, state, view, wavPlayer, options_.limits),
      playback_(state, view, wavPlayer, media, dialogs, options_.exportDirectory), follower_(wavPlayer, view)
{
    run_.setSoundOutput(options_.soundOutput);
    // Each text trail the run reports as played goes to the follower, which marks it.
    run_.setPlayedListener([this](TextTrail trail) { follower_.follow(std::move(trail)); });
}

void SpeechSynthesis::StopPlayback()
{
    playback_.StopPlayback();
    // Updated after the stop so that the marking matches the player's new state.
    follower_.update();
}

void SpeechSynthesis::PauseOrResumePlayback()
{
    playback_.PauseOrResumePlayback();
    follower_.update();
}

void SpeechSynthesis::SetUpSpeechSdk(const std::function<void()>& fillOptionLists,
                                     const std::filesystem::path& userLexicon)
{
    ::SetUpSpeechSdk(sdk_, options_.libraryDirectories, view_, fillOptionLists, userLexicon);
}

void SpeechSynthesis::ShutDown()
{
    run_.requestStop();
    // With no session held, EndSpeechSession returns 0, so the engine is released then too.
    if (EndSpeechSession(sdk_, state_) == 0)
        ReleaseSpeechSdk(sdk_);
}
