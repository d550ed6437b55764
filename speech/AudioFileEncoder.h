#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The audio files the program writes, in both of its faces.
enum class AudioFileFormat { Wav, Mp3, OggVorbis, OggOpus, Flac };

// The format a file name asks for by its extension, letter case aside: .wav, .mp3, .ogg and .oga
// (Ogg Vorbis), .opus (Ogg Opus), .flac; nullopt for any other.
std::optional<AudioFileFormat> AudioFileFormatFor(const std::filesystem::path& file);

// Whether the format can hold audio at this sample rate (Opus takes 8, 12, 16, 24 and 48 kHz only).
bool AudioFileFormatTakesRate(AudioFileFormat format, int sampleRate);

// Encodes signed 16-bit little-endian PCM into an audio file as it comes, through libsndfile, on an open
// descriptor of a regular file (the header of a WAV or FLAC is completed at the end). The encoder keeps
// no more than a few frames of audio, whatever the length. Failures are kept: error() says what
// failed (GBK, Chinese), with the system's reason where the system refused a write.
class PcmStream;

class AudioFileEncoder {
public:
    AudioFileEncoder(int fd, AudioFileFormat format, int sampleRate, int channels);
    ~AudioFileEncoder();
    AudioFileEncoder(const AudioFileEncoder&) = delete;
    AudioFileEncoder& operator=(const AudioFileEncoder&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Whole frames of PCM; a trailing part of a frame is kept for the next call.
    bool write(std::string_view pcm);
    // Completes the file; the descriptor stays open. False (with error()) when anything failed.
    bool finish();
    // Frames written so far.
    std::size_t frames() const { return frames_; }

private:
    struct Io;
    void failed(const char* what);
    bool writeFrames(std::string_view whole);

    std::unique_ptr<Io> io_;
    void* file_ = nullptr;              // SNDFILE
    std::unique_ptr<PcmStream> stream_; // MP3 and Ogg Opus
    int channels_ = 1;
    std::string partial_;
    std::size_t frames_ = 0;
    std::string error_;
};
