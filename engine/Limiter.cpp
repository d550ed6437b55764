/*
 * Applies the limiter sample by sample: the gain first climbs one release_ step back towards 1,
 * then drops at once if the sample would pass kCeiling.
 */
#include "Limiter.h"

#include <algorithm>
#include <cmath>

namespace msc {

namespace {
// The gain returns from a limited peak over about this long.
constexpr double kReleaseSeconds = 0.08;
} // namespace

Limiter::Limiter(int sampleRate)
    : release_(static_cast<float>(1 - std::exp(-1 / (kReleaseSeconds * std::max(sampleRate, 1)))))
{
}

void Limiter::apply(std::span<const float> in, std::span<std::int16_t> out)
{
    for (std::size_t i = 0; i < in.size(); ++i) {
        gain_ += (1.0f - gain_) * release_;
        const float magnitude = std::abs(in[i]);
        // For example, a sample of 58000 at gain 1 sets the gain to 0.5, so it leaves as 29000.
        if (magnitude * gain_ > kCeiling)
            gain_ = kCeiling / magnitude;
        const float limited = std::clamp(in[i] * gain_, -kCeiling, kCeiling);
        out[i] = static_cast<std::int16_t>(std::lround(limited));
    }
}

} // namespace msc
