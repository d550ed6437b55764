/*
 * Encodes PCM to MP3 with LAME as it arrives. The constructor sets variable bit rate for speech,
 * and write encodes each call's frames into a reused buffer and hands the bytes to the output.
 * finish flushes the encoder and rewrites the stream's start with LAME's information frame. After
 * the first failure, or after finish, write refuses.
 */
#include "speech/Mp3Stream.h"

#include <lame/lame.h>

namespace {

// LAME's scale: 0 best and slowest, 9 worst; 7 is its quick mode, plenty for speech.
constexpr int kAnalysis = 7;
// Variable bit rate quality, 0 best to 9 smallest: about 40 kbit/s for the engine's 16 kHz speech.
constexpr int kVbrQuality = 6;

} // namespace

Mp3Stream::Mp3Stream(int sampleRate, int channels, Output output, Rewrite rewriteStart)
    : channels_(channels), output_(std::move(output)), rewriteStart_(std::move(rewriteStart))
{
    lame_ = lame_init();
    if (!lame_) {
        fail("lame_init");
        return;
    }
    lame_set_in_samplerate(lame_, sampleRate);
    lame_set_out_samplerate(lame_, sampleRate);
    lame_set_num_channels(lame_, channels);
    lame_set_mode(lame_, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame_, kAnalysis);
    lame_set_VBR(lame_, vbr_default);
    lame_set_VBR_q(lame_, kVbrQuality);
    // LAME reserves the first frame for the information tag, which finish gets from
    // lame_get_lametag_frame and rewriteStart_ puts in place.
    lame_set_bWriteVbrTag(lame_, 1);
    if (lame_init_params(lame_) < 0)
        fail("lame_init_params");
}

Mp3Stream::~Mp3Stream()
{
    if (lame_)
        lame_close(lame_);
}

void Mp3Stream::fail(std::string what)
{
    if (failure_.empty())
        failure_ = std::move(what);
}

bool Mp3Stream::write(const std::int16_t* samples, std::size_t frames)
{
    if (!failure_.empty() || finished_)
        return false;
    // LAME's own bound for the most it may give back.
    buffer_.resize(frames * 5 / 4 + 7200);
    // Mono passes the same samples as both channel buffers.
    const int made = channels_ == 1
        ? lame_encode_buffer(lame_, samples, samples, static_cast<int>(frames), buffer_.data(),
                             static_cast<int>(buffer_.size()))
        : lame_encode_buffer_interleaved(lame_, const_cast<short*>(samples), static_cast<int>(frames), buffer_.data(),
                                         static_cast<int>(buffer_.size()));
    if (made < 0) {
        fail("lame_encode_buffer " + std::to_string(made));
        return false;
    }
    if (made > 0 && !output_(buffer_.data(), static_cast<std::size_t>(made))) {
        fail("write");
        return false;
    }
    return true;
}

bool Mp3Stream::finish()
{
    // A second finish does nothing and reports whether the stream is still sound.
    if (!failure_.empty() || finished_)
        return failure_.empty();
    finished_ = true;
    buffer_.resize(7200);
    const int made = lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size()));
    if (made < 0) {
        fail("lame_encode_flush " + std::to_string(made));
        return false;
    }
    if (made > 0 && !output_(buffer_.data(), static_cast<std::size_t>(made))) {
        fail("write");
        return false;
    }
    const std::size_t tagLength = lame_get_lametag_frame(lame_, buffer_.data(), buffer_.size());
    // A tag that does not fit the 7200-byte buffer is skipped rather than rewritten.
    if (tagLength > 0 && tagLength <= buffer_.size() && !rewriteStart_(buffer_.data(), tagLength)) {
        fail("write");
        return false;
    }
    return true;
}
