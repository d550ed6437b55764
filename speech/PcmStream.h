#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// An encoder of our own behind AudioFileEncoder, for the formats where libsndfile's settings cost too much
// time: it takes interleaved 16-bit frames and hands on the file's bytes as they are made.
class PcmStream {
public:
    // Hands on bytes of the file in order; false stops the stream.
    using Output = std::function<bool(const void* bytes, std::size_t length)>;

    virtual ~PcmStream() = default;
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
    // Encodes what is left and completes the file.
    virtual bool finish() = 0;
    // Empty while nothing has failed; otherwise what did (ASCII, from the codec).
    virtual const std::string& failure() const = 0;
};
