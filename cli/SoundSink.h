#pragma once

#include "cli/SpeechSink.h"

#include <chrono>
#include <string>

class AudioOutput;

// The speech played as it comes, one piece of the text after the other: each piece starts when the one
// before it has played out, on two channels in turn, so that making the next piece never waits for the
// sound and no more than two pieces are held.
class SoundSink final : public SpeechSink {
public:
    explicit SoundSink(AudioOutput& output);

    bool write(std::string_view pcm, int sampleRate, int channels) override;
    // The piece written since the last call is complete: it is played when its turn comes.
    void endPiece();
    bool finish() override;
    const std::string& failure() const override { return failure_; }

private:
    bool checkDevice();

    AudioOutput& output_;
    std::string piece_;
    int sampleRate_ = 0;
    int channels_ = 1;
    int played_ = 0;
    std::chrono::steady_clock::time_point nextStart_{};
    std::string failure_;
};
