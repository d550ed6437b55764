#include "cli/SoundSink.h"

#include "platform/AudioOutput.h"

#include <thread>

namespace {

// A piece is handed to the sound server this much before the one playing ends, to cover its start.
constexpr std::chrono::milliseconds kLead{40};
// What the sound server may still hold when the last piece has been handed over and its time has passed.
constexpr std::chrono::milliseconds kTail{800};
constexpr std::chrono::milliseconds kSettle{3000};

const char* channelName(int piece)
{
    return piece % 2 == 0 ? "speech-a" : "speech-b";
}

} // namespace

SoundSink::SoundSink(AudioOutput& output) : output_(output)
{
    checkDevice();
}

bool SoundSink::checkDevice()
{
    // The output looks for a device on its own thread; its answer is waited for.
    output_.settle(kSettle);
    if (!output_.available() && failure_.empty())
        failure_ = "没有声音输出设备，请用 -o 把语音写入文件";
    return failure_.empty();
}

bool SoundSink::write(std::string_view pcm, int sampleRate, int channels)
{
    if (!failure_.empty())
        return false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    piece_.append(pcm);
    return true;
}

void SoundSink::endPiece()
{
    if (piece_.empty() || !failure_.empty() || sampleRate_ <= 0)
        return;
    PcmSound sound;
    sound.sampleRate = sampleRate_;
    sound.channels = channels_;
    sound.sample = PcmSound::Sample::Int16;
    sound.data = std::move(piece_);
    piece_.clear();
    const auto length = std::chrono::milliseconds(sound.durationMs());
    const auto now = std::chrono::steady_clock::now();
    if (nextStart_ > now + kLead)
        std::this_thread::sleep_until(nextStart_ - kLead);
    output_.play(channelName(played_++),
                 [sound = std::move(sound)]() mutable { return std::optional<PcmSound>(std::move(sound)); });
    nextStart_ = std::max(nextStart_, std::chrono::steady_clock::now()) + length;
}

bool SoundSink::finish()
{
    endPiece();
    if (!failure_.empty())
        return false;
    std::this_thread::sleep_until(nextStart_ + kTail);
    // A device that went away, or would not open, is only found when a sound is played.
    return checkDevice();
}
