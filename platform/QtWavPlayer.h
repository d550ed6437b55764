/*
 * A WavPlayer that forwards every call to an AudioOutput on one channel; it holds a reference, so
 * the output must outlive it.
 */
#pragma once

#include "platform/WavPlayer.h"

class AudioOutput;

// WavPlayer on the audio output's "wav" channel.
class QtWavPlayer final : public WavPlayer {
public:
    explicit QtWavPlayer(AudioOutput& output) : output_(output) {}

    void playWavImage(std::string image) override;
    void stopWavPlayback() override;
    void pauseWavPlayback() override;
    void resumeWavPlayback() override;
    std::optional<Progress> wavProgress() const override;

private:
    AudioOutput& output_;
};
