#pragma once

#include <cstdint>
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
// pushed into the queue.
class AudioPipeline {
public:
    AudioPipeline(int inputRate, int outputRate, double gain, int background, AudioQueue& queue);
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    bool ready() const { return resampler_ != nullptr; }
    void feed(const std::int16_t* samples, std::size_t count);
    // Drains the resampler, pushes the last piece and closes the queue.
    void finish();

private:
    void pushFullPieces();
    void pushPiece(std::size_t count, bool last);
    void append(std::size_t made);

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
