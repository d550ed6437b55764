/*
 * Picks an audio format from a file name, checks sample rates, and encodes 16-bit PCM onto an open
 * descriptor. WAV, FLAC and Ogg Vorbis go through libsndfile's virtual I/O, and MP3 and Ogg Opus
 * go through a PcmStream. Both paths write through Io, which keeps the first system errno. write
 * completes frames split across calls and feeds blocks to writeFrames, finish completes the file,
 * and failed builds the one kept error text, preferring the system's reason.
 */
#include "speech/AudioFileEncoder.h"

#include "platform/AsciiText.h"
#include "platform/SystemErrorText.h"
#include "platform/TextCodec.h"
#include "speech/Mp3Stream.h"
#include "speech/OggOpusStream.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int sndfileFormat(AudioFileFormat format)
{
    switch (format) {
    case AudioFileFormat::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::OggOpus:
    case AudioFileFormat::Mp3:
        // These two never reach libsndfile: the constructor returns once their stream is made,
        // before this is asked.
        break; // PcmStream
    }
    return 0;
}

// Samples handed to libsndfile at a time.
constexpr std::size_t kBlockSamples = 4096;

} // namespace

// libsndfile reads and writes through these calls, so that the system's reason for a failed write is
// kept and told in Chinese.
struct AudioFileEncoder::Io {
    int fd = -1;
    int error = 0; // the first errno of a failed call

    static Io& of(void* user) { return *static_cast<Io*>(user); }

    static sf_count_t length(void* user)
    {
        struct stat status {};
        return ::fstat(of(user).fd, &status) == 0 ? status.st_size : -1;
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        const off_t at = ::lseek(of(user).fd, offset, whence);
        if (at < 0)
            of(user).note(errno);
        return at;
    }
    static sf_count_t read(void* to, sf_count_t count, void* user)
    {
        sf_count_t done = 0;
        while (done < count) {
            const ssize_t got = ::read(of(user).fd, static_cast<char*>(to) + done, static_cast<size_t>(count - done));
            // A signal that came before any byte moved is retried. The end of the file or an error
            // ends the read with the count so far, which libsndfile sees as a short read.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got < 0)
                    of(user).note(errno);
                break;
            }
            done += got;
        }
        return done;
    }
    static sf_count_t write(const void* from, sf_count_t count, void* user)
    {
        sf_count_t done = 0;
        while (done < count) {
            const ssize_t put =
                ::write(of(user).fd, static_cast<const char*>(from) + done, static_cast<size_t>(count - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // A write that moves nothing is kept as a full disk, so the user still gets a
                // system reason.
                of(user).note(put < 0 ? errno : ENOSPC);
                break;
            }
            done += put;
        }
        return done;
    }
    static sf_count_t tell(void* user)
    {
        const off_t at = ::lseek(of(user).fd, 0, SEEK_CUR);
        return at < 0 ? -1 : at;
    }

    void note(int code)
    {
        if (error == 0)
            error = code;
    }
};

std::optional<AudioFileFormat> AudioFileFormatFor(const std::filesystem::path& file)
{
    const std::string extension = lowerAscii(file.extension().string());
    if (extension == ".wav")
        return AudioFileFormat::Wav;
    if (extension == ".mp3")
        return AudioFileFormat::Mp3;
    if (extension == ".ogg" || extension == ".oga")
        return AudioFileFormat::OggVorbis;
    if (extension == ".opus")
        return AudioFileFormat::OggOpus;
    if (extension == ".flac")
        return AudioFileFormat::Flac;
    return std::nullopt;
}

bool AudioFileFormatTakesRate(AudioFileFormat format, int sampleRate)
{
    if (format != AudioFileFormat::OggOpus)
        return sampleRate > 0;
    constexpr std::array<int, 5> kOpusRates{8000, 12000, 16000, 24000, 48000};
    return std::find(kOpusRates.begin(), kOpusRates.end(), sampleRate) != kOpusRates.end();
}

AudioFileEncoder::AudioFileEncoder(int fd, AudioFileFormat format, int sampleRate, int channels)
    : io_(std::make_unique<Io>()), channels_(std::max(channels, 1))
{
    io_->fd = fd;
    // The rate is refused before anything is written, so a bad rate leaves the file untouched.
    if (!AudioFileFormatTakesRate(format, sampleRate)) {
        error_ = gbk("该格式不支持这一采样率：") + std::to_string(sampleRate) + " Hz";
        return;
    }
    // Both streams write through Io::write, so their writes retry after signals and keep errno
    // just as libsndfile's do; a short count becomes false.
    const PcmStream::Output output = [io = io_.get()](const void* bytes, std::size_t length) {
        return Io::write(bytes, static_cast<sf_count_t>(length), io) == static_cast<sf_count_t>(length);
    };
    if (format == AudioFileFormat::OggOpus)
        stream_ = std::make_unique<OggOpusStream>(sampleRate, channels_, output);
    if (format == AudioFileFormat::Mp3) {
        stream_ = std::make_unique<Mp3Stream>(sampleRate, channels_, output,
                                              [io = io_.get()](const void* bytes, std::size_t length) {
                                                  // pwrite puts the MP3 information frame over the
                                                  // file's first bytes without moving the descriptor's
                                                  // offset; a short write counts as a full disk.
                                                  const ssize_t put = ::pwrite(io->fd, bytes, length, 0);
                                                  const bool rewritten = put == static_cast<ssize_t>(length);
                                                  if (!rewritten)
                                                      io->note(put < 0 ? errno : ENOSPC);
                                                  return rewritten;
                                              });
    }
    if (stream_) {
        // A stream that failed while starting leaves the encoder failed. stream_ is still kept, so
        // failed can take the stream's reason when the system gave none.
        if (!stream_->failure().empty())
            failed("无法开始编码音频");
        return;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels_;
    info.format = sndfileFormat(format);
    SF_VIRTUAL_IO calls{&Io::length, &Io::seek, &Io::read, &Io::write, &Io::tell};
    file_ = sf_open_virtual(&calls, SFM_WRITE, &info, io_.get());
    if (!file_) {
        failed("无法开始编码音频");
        return;
    }
}

AudioFileEncoder::~AudioFileEncoder()
{
    if (file_)
        sf_close(static_cast<SNDFILE*>(file_));
}

void AudioFileEncoder::failed(const char* what)
{
    // Only the first failure is told; a later one would hide its cause.
    if (!error_.empty())
        return;
    error_ = gbk(what) + gbk("：");
    if (io_->error != 0)
        error_ += systemErrorText(io_->error);
    else if (stream_)
        error_ += stream_->failure();
    else
        error_ += sf_strerror(static_cast<SNDFILE*>(file_));
}

bool AudioFileEncoder::writeFrames(std::string_view whole)
{
    // Copying into an array of shorts aligns the samples, which the string's bytes need not be,
    // and caps each call at 4096 samples.
    std::array<short, kBlockSamples> block{};
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels_);
    // For example, 10000 bytes of mono give frameBytes 2 and blockFrames 4096, so the blocks are
    // 4096, 4096 and 808 frames.
    const std::size_t blockFrames = kBlockSamples / static_cast<std::size_t>(channels_);
    while (!whole.empty()) {
        const std::size_t frames = std::min(whole.size() / frameBytes, blockFrames);
        std::memcpy(block.data(), whole.data(), frames * frameBytes);
        if (stream_ ? !stream_->write(block.data(), frames)
                    : sf_writef_short(static_cast<SNDFILE*>(file_), block.data(), static_cast<sf_count_t>(frames))
                    != static_cast<sf_count_t>(frames)) {
            failed("写入音频失败");
            return false;
        }
        frames_ += frames;
        whole.remove_prefix(frames * frameBytes);
    }
    return true;
}

bool AudioFileEncoder::write(std::string_view pcm)
{
    // A failed encoder, or one whose start was refused, takes no more audio.
    if (!ok() || (!file_ && !stream_))
        return false;
    const std::size_t frameBytes = 2 * static_cast<std::size_t>(channels_);
    // What the last call left of a frame is completed first.
    if (!partial_.empty()) {
        // For example, with stereo (4-byte frames), 3 bytes kept and 10 new: 1 byte completes the
        // kept frame, 8 bytes go out as two frames, and 1 byte is kept.
        const std::size_t taken = std::min(pcm.size(), frameBytes - partial_.size());
        partial_.append(pcm.substr(0, taken));
        pcm.remove_prefix(taken);
        if (partial_.size() < frameBytes)
            return true;
        // exchange empties partial_ before the frame is written, so it is clear even when that
        // write fails.
        const std::string frame = std::exchange(partial_, {});
        if (!writeFrames(frame))
            return false;
    }
    const std::size_t whole = pcm.size() / frameBytes * frameBytes;
    partial_.assign(pcm.substr(whole));
    return writeFrames(pcm.substr(0, whole));
}

bool AudioFileEncoder::finish()
{
    if (stream_) {
        if (ok() && !stream_->finish())
            failed("写入音频失败");
        // Resetting the stream releases its encoder; a later call then finds neither stream nor
        // file and returns false.
        stream_.reset();
        return ok();
    }
    if (!file_)
        return false;
    // Closing is what completes a WAV or FLAC header, so write errors may surface only here. file_
    // is cleared so that the destructor does not close it a second time.
    const int closed = sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
    // An errno noted by any callback during the whole run outranks libsndfile's own code.
    if (closed != 0 || io_->error != 0) {
        if (error_.empty()) {
            error_ = gbk("写入音频失败：")
                + (io_->error != 0 ? systemErrorText(io_->error) : std::string(sf_error_number(closed)));
        }
    }
    return ok();
}
