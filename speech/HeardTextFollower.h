#pragma once

#include "speech/TextTrail.h"

#include <QTimer>

#include <optional>

class SynthesisView;
class WavPlayer;

// Follows an engine run's speech as it is heard: while the WAV player holds the run's sound, the
// view is shown the sentence and word being heard at the player's played time, and whether the
// sound is held. The marks go when the sound ends or is stopped, or when the text is edited.
class HeardTextFollower {
public:
    // How often the player is looked at while it holds a sound.
    static constexpr std::chrono::milliseconds kInterval{25};

    HeardTextFollower(WavPlayer& player, SynthesisView& view);

    // The run's sound has just been handed to the player. A trail whose text is no longer the
    // view's (edited while the audio was collected) marks nothing.
    void follow(TextTrail trail);
    // The text was edited: nothing more is marked for the sound that plays.
    void forget();
    // One look at the player (the timer's; also right after the sound was stopped or held).
    void update();

private:
    void show(const HeardText& heard, std::optional<bool> held);

    WavPlayer& player_;
    SynthesisView& view_;
    TextTrail trail_;
    QTimer timer_;
    HeardText shown_;
    std::optional<bool> shownHeld_;
};
