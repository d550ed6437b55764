#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct OpusEncoder;

// Ogg Opus written as it comes, from 16-bit PCM at one of Opus's own rates (8, 12, 16, 24 or 48 kHz), so
// that nothing is resampled. Set for speech at a low cost: libopus's cheapest analysis, about 24 kbit/s a
// channel. libsndfile's Opus runs the encoder at its highest complexity, which costs ten times the
// engine's own time for the same text. The last frame is padded with silence and trimmed again by the
// end position the stream records.
class OggOpusStream {
public:
    // Hands on every byte of the file, in order; false stops the stream.
    using Output = std::function<bool(const void* bytes, std::size_t length)>;

    OggOpusStream(int sampleRate, int channels, Output output);
    ~OggOpusStream();
    OggOpusStream(const OggOpusStream&) = delete;
    OggOpusStream& operator=(const OggOpusStream&) = delete;

    // Empty while nothing has failed; otherwise what did (ASCII, from libopus or libogg).
    const std::string& failure() const { return failure_; }

    bool write(const std::int16_t* samples, std::size_t frames);
    // Encodes what is left, ends the stream and hands on its last page.
    bool finish();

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
