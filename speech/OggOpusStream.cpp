/*
 * Writes Ogg Opus as it comes. The constructor creates an Opus encoder and an Ogg stream and
 * writes the OpusHead and OpusTags pages. write buffers samples in pending_ and encodes every
 * whole 20 ms frame, and finish pads with silence so the look-ahead is pushed out. Each packet
 * passes through putPacket, which numbers it and sets its granule position in 48 kHz units, and
 * writePages hands the pages to the output. After the first failure, write refuses.
 */
#include "speech/OggOpusStream.h"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kGranuleRate = 48000;
constexpr int kBitsPerChannel = 24000;

void putLe16(std::string& to, unsigned value)
{
    to += static_cast<char>(value & 0xFF);
    to += static_cast<char>((value >> 8) & 0xFF);
}

void putLe32(std::string& to, std::uint32_t value)
{
    putLe16(to, value & 0xFFFF);
    putLe16(to, value >> 16);
}

} // namespace

struct OggOpusStream::Ogg {
    ogg_stream_state stream{};
};

OggOpusStream::OggOpusStream(int sampleRate, int channels, Output output)
    : sampleRate_(sampleRate), channels_(channels), output_(std::move(output)),
      frameSamples_(static_cast<std::size_t>(sampleRate / 50))
{
    int error = OPUS_OK;
    encoder_ = opus_encoder_create(sampleRate, channels, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder_ || error != OPUS_OK) {
        fail(std::string("opus: ") + opus_strerror(error));
        return;
    }
    opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(0));
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(kBitsPerChannel * channels));
    opus_int32 lookahead = 0;
    opus_encoder_ctl(encoder_, OPUS_GET_LOOKAHEAD(&lookahead));
    // Pre-skip is counted at 48 kHz, as the header needs it: at 16000 Hz each look-ahead sample
    // counts as 3.
    preSkip_ = static_cast<int>(lookahead) * (kGranuleRate / sampleRate);
    granule_ = 0;

    ogg_ = new Ogg;
    // Streams chained into one file must differ in serial number; nothing else reads it.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The mask keeps the serial number within a positive int.
    ogg_stream_init(&ogg_->stream, static_cast<int>(static_cast<std::uint32_t>(now ^ ::getpid()) & 0x7FFFFFFF));

    // OpusHead holds version 1, the channel count, pre-skip, input rate, gain and mapping family,
    // with every number little-endian.
    std::string head = "OpusHead";
    head += '\x01';
    head += static_cast<char>(channels);
    putLe16(head, static_cast<unsigned>(preSkip_));
    putLe32(head, static_cast<std::uint32_t>(sampleRate));
    putLe16(head, 0); // output gain
    head += '\x00';   // mapping family: mono or stereo
    std::string tags = "OpusTags";
    const std::string vendor = opus_get_version_string();
    putLe32(tags, static_cast<std::uint32_t>(vendor.size()));
    tags += vendor;
    putLe32(tags, 0);

    ogg_packet packet{};
    packet.packet = reinterpret_cast<unsigned char*>(head.data());
    packet.bytes = static_cast<long>(head.size());
    packet.b_o_s = 1;
    ogg_stream_packetin(&ogg_->stream, &packet);
    // Each header packet on a page of its own, as players expect.
    if (!writePages(true))
        return;
    packet = {};
    packet.packet = reinterpret_cast<unsigned char*>(tags.data());
    packet.bytes = static_cast<long>(tags.size());
    // The header packets are numbered 0 and 1, so audio packets start at 2 (packets_ + 1 after the
    // increment).
    packet.packetno = 1;
    ogg_stream_packetin(&ogg_->stream, &packet);
    writePages(true);
}

OggOpusStream::~OggOpusStream()
{
    if (encoder_)
        opus_encoder_destroy(encoder_);
    if (ogg_) {
        ogg_stream_clear(&ogg_->stream);
        delete ogg_;
    }
}

void OggOpusStream::fail(std::string what)
{
    if (failure_.empty())
        failure_ = std::move(what);
}

bool OggOpusStream::writePages(bool flush)
{
    ogg_page page{};
    // flush forces out a page even when it is not full, while pageout gives only the pages libogg
    // counts as complete.
    while (flush ? ogg_stream_flush(&ogg_->stream, &page) : ogg_stream_pageout(&ogg_->stream, &page)) {
        if (!output_(page.header, static_cast<std::size_t>(page.header_len))
            || !output_(page.body, static_cast<std::size_t>(page.body_len))) {
            fail("write");
            return false;
        }
    }
    return true;
}

bool OggOpusStream::putPacket(const unsigned char* bytes, std::size_t length, bool last)
{
    ++packets_;
    // At 16000 Hz a 320-sample frame spans 960 granule units, so the n-th audio packet ends at n ×
    // 960.
    const std::int64_t frame48 = static_cast<std::int64_t>(frameSamples_) * (kGranuleRate / sampleRate_);
    granule_ = packets_ * frame48;
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(bytes);
    packet.bytes = static_cast<long>(length);
    packet.packetno = packets_ + 1;
    // The last page's position ends the audio where the input ended: the padding is trimmed away.
    const std::int64_t end = preSkip_ + inputFrames_ * (kGranuleRate / sampleRate_);
    packet.granulepos = last ? std::min(granule_, end) : granule_;
    packet.e_o_s = last ? 1 : 0;
    ogg_stream_packetin(&ogg_->stream, &packet);
    return writePages(last);
}

bool OggOpusStream::encodeFrame(const std::int16_t* samples, bool last)
{
    unsigned char packet[4000];
    const opus_int32 length =
        opus_encode(encoder_, samples, static_cast<int>(frameSamples_), packet, static_cast<opus_int32>(sizeof packet));
    if (length < 0) {
        fail(std::string("opus: ") + opus_strerror(length));
        return false;
    }
    return putPacket(packet, static_cast<std::size_t>(length), last);
}

bool OggOpusStream::write(const std::int16_t* samples, std::size_t frames)
{
    if (!failure_.empty() || finished_)
        return false;
    inputFrames_ += static_cast<std::int64_t>(frames);
    const std::size_t step = frameSamples_ * static_cast<std::size_t>(channels_);
    pending_.insert(pending_.end(), samples, samples + frames * static_cast<std::size_t>(channels_));
    std::size_t at = 0;
    // Only whole frames are encoded; a remainder stays in pending_ for the next call or for
    // finish.
    while (pending_.size() - at >= step) {
        if (!encodeFrame(pending_.data() + at, false))
            return false;
        at += step;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool OggOpusStream::finish()
{
    if (!failure_.empty() || finished_)
        return failure_.empty();
    finished_ = true;
    // The encoder holds back its look-ahead: silence pushes the input's last samples out.
    const std::int64_t frame48 = static_cast<std::int64_t>(frameSamples_) * (kGranuleRate / sampleRate_);
    const std::int64_t end = preSkip_ + inputFrames_ * (kGranuleRate / sampleRate_);
    const std::size_t step = frameSamples_ * static_cast<std::size_t>(channels_);
    // For example, with a pre-skip of 312 at 16000 Hz, 1000 input frames give an end of 3312.
    // Three packets so far cover 2880, so missing is 432 and one padded frame is encoded, its
    // granule trimmed from 3840 to 3312.
    const std::int64_t missing = end - packets_ * frame48;
    // At least one frame is always encoded, so the stream gets its end-of-stream packet even when
    // nothing is missing.
    const std::int64_t frames = std::max<std::int64_t>(1, (missing + frame48 - 1) / frame48);
    // Resizing keeps the leftover samples and fills the rest with zeros.
    pending_.resize(static_cast<std::size_t>(frames) * step, 0);
    for (std::int64_t i = 0; i < frames; ++i)
        if (!encodeFrame(pending_.data() + static_cast<std::size_t>(i) * step, i + 1 == frames))
            return false;
    pending_.clear();
    return true;
}
