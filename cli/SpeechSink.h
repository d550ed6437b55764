#pragma once

#include <string>
#include <string_view>

// Where the command line's speech goes as it is made: a file or the sound output.
class SpeechSink {
public:
    virtual ~SpeechSink() = default;

    // 16-bit PCM of one piece of the text at its rate and channel count; every piece must have the format
    // of the first. False on a failure, which failure() then tells.
    virtual bool write(std::string_view pcm, int sampleRate, int channels) = 0;
    // After the last piece: the speech is complete (the file in place, the sound played out).
    virtual bool finish() = 0;
    // What failed (UTF-8), empty while nothing has.
    virtual const std::string& failure() const = 0;
};
