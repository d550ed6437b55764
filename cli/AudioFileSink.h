#pragma once

#include "cli/SpeechSink.h"
#include "platform/FileWriter.h"
#include "speech/AudioFileEncoder.h"

#include <filesystem>
#include <memory>

// The speech encoded into a file as it comes, written the safe way: into a new file beside the target,
// which takes the target's place only when the whole speech is in it. A link at the target is replaced,
// never followed; until the end, and after any failure, the target stays as it was.
class AudioFileSink final : public SpeechSink {
public:
    // Opens the new file; failure() tells when it cannot be.
    AudioFileSink(const std::filesystem::path& target, AudioFileFormat format);

    bool write(std::string_view pcm, int sampleRate, int channels) override;
    bool finish() override;
    const std::string& failure() const override { return failure_; }

    // The new file while it is being written, for removing it at an interruption.
    const std::string& temporaryPath() const { return file_.temporaryPath(); }
    // The length of the speech written, in seconds.
    double seconds() const;

private:
    void failed(const std::string& reason);

    std::filesystem::path target_;
    AudioFileFormat format_;
    ReplacingFile file_;
    std::unique_ptr<AudioFileEncoder> encoder_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::string failure_;
};
