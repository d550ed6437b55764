#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "AudioQueue.h"
#include "BackgroundBed.h"
#include "Limiter.h"

typedef struct soxr* soxr_t;

namespace msc {

// The back end's samples on their way to a session: resampled to the
// session's rate, brought to the session's loudness, the background bed laid
// under them, kept below full scale, cut into pieces of half a second and
// pushed into the queue. A piece also ends where a word begins, so that each
// piece tells how far in the text its end has come.
class AudioPipeline {
public:
    AudioPipeline(int inputRate, int outputRate, double gain, int background, AudioQueue& queue);
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    bool ready() const { return resampler_ != nullptr; }
    void feed(const std::int16_t* samples, std::size_t count);
    // From the input's sample inputSample on (counted over every feed), the
    // audio speaks the text from byte offset on.
    void mark(std::uint64_t inputSample, std::size_t offset);
    // Drains the resampler, pushes the last piece and closes the queue.
    void finish();

private:
    struct Mark {
        std::uint64_t at; // output sample
        std::size_t offset;
    };

    void pushFullPieces();
    // At most count samples, fewer where a word begins before.
    std::size_t cut(std::size_t count) const;
    void pushPiece(std::size_t count, bool last);
    void append(std::size_t made);

    int inputRate_;
    int outputRate_;
    std::deque<Mark> marks_;   // not yet reached, in order
    std::uint64_t pushed_ = 0; // output samples pushed
    std::size_t reached_ = 0;
    bool tailMixed_ = false; // the bed is in what is pending, faded out
    soxr_t resampler_ = nullptr;
    AudioQueue& queue_;
    float gain_;
    std::optional<BackgroundBed> bed_;
    Limiter limiter_;
    std::size_t pieceSamples_;
    std::vector<float> pending_;
    std::vector<float> scratch_;
};

} // namespace msc
