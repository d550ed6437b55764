#pragma once

#include <cstdint>
#include <span>

namespace msc {

// Keeps the peaks of a stream of samples (16-bit scale, as floats) below full
// scale: the gain drops at once to what the loudest sample allows and comes
// back smoothly, so no sample is ever cut flat and quiet speech is untouched.
class Limiter {
public:
    // The highest amplitude let through: about -1 dB of full scale.
    static constexpr float kCeiling = 29000.0f;

    explicit Limiter(int sampleRate);

    // Limits the samples and writes them as 16-bit values to out (same size).
    void apply(std::span<const float> in, std::span<std::int16_t> out);

private:
    float gain_ = 1.0f;
    float release_; // per-sample step of the gain back towards 1
};

} // namespace msc
