/*
 * Encodes the PCM it is handed into a replacing file while the engine keeps producing. The first
 * write() creates the encoder, which fixes the sample rate and channel count. It then starts the
 * encoding thread and queues a copy of the data, blocking while 2 MiB or more is still waiting.
 * encode() drains the queue outside the lock. finish() lets the thread empty the queue, finishes
 * the encoder, then commits the file. Any failure keeps its first reason, stops the thread, drops
 * the encoder and abandons the file, so every later write or finish returns false.
 */
#include "cli/AudioFileSink.h"

#include "platform/TextCodec.h"

namespace {

// What the encoding thread may be behind: a few seconds of speech, however long the text.
constexpr std::size_t kMostQueuedBytes = std::size_t(2) << 20;

} // namespace

AudioFileSink::AudioFileSink(const std::filesystem::path& target, AudioFileFormat format)
    : target_(target), format_(format)
{
    // A link at the target is replaced, never written through: the command line may be run in a directory
    // others can write.
    FileWriteOptions options;
    options.replaceLink = true;
    const FileWriteResult opened = file_.open(target, options);
    if (!opened)
        failed(utf8(fileWriteFailureText(opened)));
}

AudioFileSink::~AudioFileSink()
{
    stopEncoding();
}

void AudioFileSink::failed(const std::string& reason)
{
    // Only the first reason is kept; failures that follow from it do not replace it.
    if (failure_.empty())
        failure_ = "无法写入 " + target_.string() + "：" + reason;
    // The thread is joined before the encoder is destroyed, because encode() calls encoder_->write
    // outside the lock.
    stopEncoding();
    encoder_.reset();
    file_.abandon();
}

void AudioFileSink::encode()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
        // Returns only when the queue is empty. With ending_ set and data still queued, the loop
        // keeps encoding, so stopping drains what was handed over.
        if (queue_.empty())
            return;
        const std::string pcm = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked during the encoder call, so write() can queue more data meanwhile.
        lock.unlock();
        const bool written = encoder_->write(pcm);
        lock.lock();
        queuedBytes_ -= pcm.size();
        // Wakes a writer waiting for the queue to fall below the limit.
        changed_.notify_all();
        if (!written) {
            encoderFailed_ = true;
            // The rest of the audio is dropped. The writer's wait also wakes on encoderFailed_ and
            // reports the failure.
            queue_.clear();
            queuedBytes_ = 0;
            return;
        }
    }
}

bool AudioFileSink::stopEncoding()
{
    if (encoding_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        encoding_.join();
    }
    return !encoderFailed_;
}

bool AudioFileSink::write(std::string_view pcm, int sampleRate, int channels)
{
    if (!failure_.empty())
        return false;
    if (!encoder_) {
        // The encoder writes straight into the replacing file's descriptor.
        encoder_ = std::make_unique<AudioFileEncoder>(file_.descriptor(), format_, sampleRate, channels);
        sampleRate_ = sampleRate;
        channels_ = channels;
    } else if (sampleRate != sampleRate_ || channels != channels_) {
        failed("音频格式前后不一（" + std::to_string(sampleRate) + " Hz）");
        return false;
    }
    if (!encoder_->ok()) {
        failed(utf8(encoder_->error()));
        return false;
    }
    if (!encoding_.joinable())
        encoding_ = std::thread([this] { encode(); });
    std::unique_lock lock(mutex_);
    // The limit is checked before adding, so one large piece can take the queue past 2 MiB.
    changed_.wait(lock, [this] { return queuedBytes_ < kMostQueuedBytes || encoderFailed_; });
    if (encoderFailed_) {
        lock.unlock();
        failed(utf8(encoder_->error()));
        return false;
    }
    queue_.emplace_back(pcm);
    queuedBytes_ += pcm.size();
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool AudioFileSink::finish()
{
    if (!failure_.empty())
        return false;
    if (!encoder_) {
        failed("没有可写的语音");
        return false;
    }
    if (!stopEncoding() || !encoder_->finish()) {
        failed(utf8(encoder_->error()));
        return false;
    }
    const FileWriteResult committed = file_.commit();
    if (!committed) {
        failed(utf8(fileWriteFailureText(committed)));
        return false;
    }
    return true;
}

double AudioFileSink::seconds() const
{
    // Frames over the rate, e.g. 48000 frames at 16000 Hz give 3.0 s. Before the first write the
    // result is 0.
    return encoder_ && sampleRate_ > 0 ? static_cast<double>(encoder_->frames()) / sampleRate_ : 0.0;
}
