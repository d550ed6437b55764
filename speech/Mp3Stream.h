#pragma once

#include "speech/PcmStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lame_global_struct;

// MP3 written as it comes, through LAME, set for speech: variable bit rate around 40 kbit/s at 16 kHz and
// LAME's quicker analysis, which together cost about what the engine takes to speak the same text
// (libsndfile's MP3 runs LAME at its slow default and costs twice that). The stream starts with LAME's
// information frame, completed at the end, so that players know the exact length.
class Mp3Stream final : public PcmStream {
public:
    // Writes the information frame over the stream's first bytes once the stream is complete.
    using Rewrite = std::function<bool(const void* bytes, std::size_t length)>;

    Mp3Stream(int sampleRate, int channels, Output output, Rewrite rewriteStart);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    const std::string& failure() const override { return failure_; }

    bool write(const std::int16_t* samples, std::size_t frames) override;
    bool finish() override;

private:
    void fail(std::string what);

    lame_global_struct* lame_ = nullptr;
    int channels_;
    Output output_;
    Rewrite rewriteStart_;
    std::vector<unsigned char> buffer_;
    bool finished_ = false;
    std::string failure_;
};
