#pragma once

// The codecs behind AudioFileEncoder, one per kind of file, all writing through one CodecOutput.

#include "speech/AudioFileEncoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The open file a codec writes to. The first failed call's system error is kept, so that the user is
// told the system's reason (a full disk) whatever the codec makes of the failure.
struct CodecOutput {
    int fd = -1;
    int error = 0;

    // Every byte, or false.
    bool write(const void* bytes, std::size_t length);
    // The new offset, or -1.
    long long seek(long long offset, int whence);
    // At most length bytes; the count read, or -1.
    long long read(void* bytes, std::size_t length);
    long long length();
    void note(int code)
    {
        if (error == 0)
            error = code;
    }
};

class AudioCodec {
public:
    virtual ~AudioCodec() = default;
    // Interleaved 16-bit samples, whole frames.
    virtual bool encode(const std::int16_t* samples, std::size_t frames) = 0;
    // Completes the file.
    virtual bool finish() = 0;
    // What failed inside the codec, when the system did not (ASCII, for the log of a message).
    virtual std::string failure() const = 0;
};

// Null with why in failure when the codec cannot start with this rate and channel count.
std::unique_ptr<AudioCodec> MakeSndfileCodec(CodecOutput& out, AudioFileFormat format, int sampleRate, int channels,
                                             std::string& failure);
std::unique_ptr<AudioCodec> MakeMp3Codec(CodecOutput& out, int sampleRate, int channels, std::string& failure);
std::unique_ptr<AudioCodec> MakeOpusCodec(CodecOutput& out, int sampleRate, int channels, std::string& failure);
