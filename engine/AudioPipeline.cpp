#include "AudioPipeline.h"

#include <soxr.h>

#include <algorithm>
#include <span>

namespace msc {

namespace {
constexpr std::size_t kScratchSamples = 4096;
}

AudioPipeline::AudioPipeline(int inputRate, int outputRate, double gain, int background, AudioQueue& queue)
    : inputRate_(inputRate), outputRate_(outputRate), queue_(queue), gain_(static_cast<float>(gain)),
      limiter_(outputRate), pieceSamples_(static_cast<std::size_t>(outputRate / 2)), scratch_(kScratchSamples)
{
    // Floats from here on, so that gain and bed never wrap or cut.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the worker already owns the only core it should use.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler_ = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (error) {
        soxr_delete(resampler_);
        resampler_ = nullptr;
    }
    if (background > 0)
        bed_.emplace(background, outputRate);
}

AudioPipeline::~AudioPipeline()
{
    soxr_delete(resampler_);
}

void AudioPipeline::feed(const std::int16_t* samples, std::size_t count)
{
    while (count > 0) {
        std::size_t used = 0, made = 0;
        soxr_process(resampler_, samples, count, &used, scratch_.data(), scratch_.size(), &made);
        append(made);
        samples += used;
        count -= used;
        if (used == 0 && made == 0)
            break;
    }
    pushFullPieces();
}

void AudioPipeline::mark(std::uint64_t inputSample, std::size_t offset)
{
    // soxr keeps the output in time with the input.
    Mark next{(inputSample * static_cast<std::uint64_t>(outputRate_) + static_cast<std::uint64_t>(inputRate_ / 2))
                  / static_cast<std::uint64_t>(inputRate_),
              offset};
    if (!marks_.empty()) {
        next.at = std::max(next.at, marks_.back().at);
        next.offset = std::max(next.offset, marks_.back().offset);
    }
    marks_.push_back(next);
}

void AudioPipeline::finish()
{
    std::size_t made = 0;
    do {
        soxr_process(resampler_, nullptr, 0, nullptr, scratch_.data(), scratch_.size(), &made);
        append(made);
    } while (made > 0);
    if (pending_.empty())
        return queue_.finish();
    // The bed fades out over the end of the whole tail, however it is cut.
    if (bed_)
        bed_->mixInto(pending_, true);
    tailMixed_ = true;
    while (!pending_.empty()) {
        const std::size_t count = cut(std::min(pieceSamples_, pending_.size()));
        pushPiece(count, count == pending_.size());
    }
}

void AudioPipeline::append(std::size_t made)
{
    // soxr's float scale is 16-bit full scale = 1.
    const float scale = gain_ * 32768.0f;
    for (std::size_t i = 0; i < made; ++i)
        pending_.push_back(scratch_[i] * scale);
}

void AudioPipeline::pushFullPieces()
{
    // Half a second or more is held back until the end, for the bed to fade out over.
    while (pending_.size() >= 2 * pieceSamples_)
        pushPiece(cut(pieceSamples_), false);
}

std::size_t AudioPipeline::cut(std::size_t count) const
{
    for (const Mark& mark : marks_) {
        if (mark.at > pushed_)
            return mark.at < pushed_ + count ? static_cast<std::size_t>(mark.at - pushed_) : count;
    }
    return count;
}

void AudioPipeline::pushPiece(std::size_t count, bool last)
{
    const std::span<float> samples(pending_.data(), count);
    if (bed_ && !tailMixed_)
        bed_->mixInto(samples, last);
    AudioQueue::Samples piece(count);
    limiter_.apply(samples, piece);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pushed_ += count;
    while (!marks_.empty() && marks_.front().at <= pushed_) {
        reached_ = std::max(reached_, marks_.front().offset);
        marks_.pop_front();
    }
    queue_.push(std::move(piece), last, reached_);
}

} // namespace msc
