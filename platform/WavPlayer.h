#pragma once

#include <chrono>
#include <optional>
#include <string>

// Plays a WAV image from memory. Every call returns at once; the sound runs on its own.
class WavPlayer {
public:
    struct Progress {
        std::chrono::microseconds played{0}; // of the sound, as the output has played it
        bool paused = false;
    };

    virtual ~WavPlayer() = default;

    // Starts playing the image once, replacing what this player was playing.
    // A sound that cannot be played (no audio device, not a PCM WAV) fails quietly.
    virtual void playWavImage(std::string image) = 0;
    // Stops the sound, if any.
    virtual void stopWavPlayback() = 0;
    // Holds the sound where it is; resume lets it go on from there. Without a sound, nothing.
    virtual void pauseWavPlayback() = 0;
    virtual void resumeWavPlayback() = 0;
    // While the player holds a sound (from the play until it has ended or been stopped, held or
    // not): how far it has been played. nullopt without one.
    virtual std::optional<Progress> wavProgress() const = 0;
};
