#include "cli/AudioFileSink.h"

#include "platform/TextCodec.h"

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

void AudioFileSink::failed(const std::string& reason)
{
    if (failure_.empty())
        failure_ = "无法写入 " + target_.string() + "：" + reason;
    encoder_.reset();
    file_.abandon();
}

bool AudioFileSink::write(std::string_view pcm, int sampleRate, int channels)
{
    if (!failure_.empty())
        return false;
    if (!encoder_) {
        encoder_ = std::make_unique<AudioFileEncoder>(file_.descriptor(), format_, sampleRate, channels);
        sampleRate_ = sampleRate;
        channels_ = channels;
    } else if (sampleRate != sampleRate_ || channels != channels_) {
        failed("音频格式前后不一（" + std::to_string(sampleRate) + " Hz）");
        return false;
    }
    if (!encoder_->ok() || !encoder_->write(pcm)) {
        failed(utf8(encoder_->error()));
        return false;
    }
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
    if (!encoder_->finish()) {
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
    return encoder_ && sampleRate_ > 0 ? static_cast<double>(encoder_->frames()) / sampleRate_ : 0.0;
}
