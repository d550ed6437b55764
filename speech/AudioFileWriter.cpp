/*
 * Writes a whole audio file from a WAV image. A WAV goes out unchanged through WriteWholeFile; any
 * other format is read from the image and encoded into a ReplacingFile, which is committed only
 * after the encoder finishes.
 */
#include "speech/AudioFileWriter.h"

#include "platform/PcmSound.h"
#include "platform/TextCodec.h"

std::string WriteAudioFile(const std::filesystem::path& target, std::string_view wavImage, AudioFileFormat format,
                           const FileWriteOptions& options)
{
    if (format == AudioFileFormat::Wav) {
        const FileWriteResult written = WriteWholeFile(target, wavImage, options);
        return written ? std::string() : fileWriteFailureText(written);
    }
    const std::optional<PcmSound> sound = ReadWavImage(wavImage);
    if (!sound || sound->sample != PcmSound::Sample::Int16)
        return gbk("不是 16 位 PCM 的语音");
    ReplacingFile file;
    if (const FileWriteResult opened = file.open(target, options); !opened)
        return fileWriteFailureText(opened);
    AudioFileEncoder encoder(file.descriptor(), format, sound->sampleRate, sound->channels);
    if (!encoder.write(sound->data) || !encoder.finish()) {
        // On any encoder failure the new file is abandoned and the encoder's message is returned.
        file.abandon();
        return encoder.error();
    }
    const FileWriteResult committed = file.commit();
    return committed ? std::string() : fileWriteFailureText(committed);
}
