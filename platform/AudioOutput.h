#pragma once

#include "platform/PcmSound.h"
#include "platform/SoundOutput.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Plays PCM through QAudioSink on a thread of its own, so that no call ever waits for the
// sound server. Each named channel holds at most one sound; channels sound at the same time.
// Calls are made from one thread (the GUI thread) and return at once. Whether there is an output
// device is looked at on the audio thread when the output is made and again at every sound.
class AudioOutput final : public SoundOutput {
public:
    // Produces the sound on the audio thread (decoding may take a moment); nullopt plays nothing.
    using SoundSource = std::function<std::optional<PcmSound>()>;

    AudioOutput();
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Replaces what the channel plays with the source's sound, played once from its first sample.
    // Without an audio device nothing sounds; available() then tells.
    void play(const std::string& channel, SoundSource source);
    void stop(const std::string& channel);
    // Holds the channel's sound where it is; resume lets it go on from there. Neither does
    // anything to a channel without a sound. A held sound stays until it is resumed or stopped.
    void pause(const std::string& channel);
    void resume(const std::string& channel);

    struct Progress {
        std::chrono::microseconds played{0}; // of the sound, as the output reports it played
        bool paused = false;
    };
    // While the channel holds a sound (from play() until it has ended or been stopped): how far
    // it has been played. Answered at once, from what the audio thread last saw.
    std::optional<Progress> progress(const std::string& channel) const;

    // True while the channel holds a started sound that has neither ended nor been stopped.
    bool playing(const std::string& channel) const;
    // Waits until every call made so far has been carried out; false when the time ran out.
    bool settle(std::chrono::milliseconds timeout) const;

    bool available() const override;

private:
    void hold(const std::string& channel, bool paused);

    class Worker;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
