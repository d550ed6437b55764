#pragma once

#include "speech/PcmStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OpusEncoder;

// Ogg Opus written as it comes, from 16-bit PCM at one of Opus's own rates (8, 12, 16, 24 or 48 kHz), so
// that nothing is resampled. Set for speech at a low cost: libopus's cheapest analysis, about 24 kbit/s a
// channel. libsndfile's Opus runs the encoder at its highest complexity, which costs ten times the
// engine's own time for the same text. The last frame is padded with silence and trimmed again by the
// end position the stream records.
class OggOpusStream final : public PcmStream {
public:
    OggOpusStream(int sampleRate, int channels, Output output);
    ~OggOpusStream();
    OggOpusStream(const OggOpusStream&) = delete;
    OggOpusStream& operator=(const OggOpusStream&) = delete;

    const std::string& failure() const override { return failure_; }

    bool write(const std::int16_t* samples, std::size_t frames) override;
    bool finish() override;

private:
    bool encodeFrame(const std::int16_t* samples, bool last);
    bool putPacket(const unsigned char* bytes, std::size_t length, bool last);
    bool writePages(bool flush);
    void fail(std::string what);

    int sampleRate_;
    int channels_;
    Output output_;
    OpusEncoder* encoder_ = nullptr;
    struct Ogg;
    Ogg* ogg_ = nullptr;
    std::size_t frameSamples_; // one 20 ms frame, per channel
    std::vector<std::int16_t> pending_;
    std::int64_t granule_ = 0; // at 48 kHz, the pre-skip included
    std::int64_t packets_ = 0;
    std::int64_t inputFrames_ = 0;
    int preSkip_ = 0;
    bool finished_ = false;
    std::string failure_;
};
