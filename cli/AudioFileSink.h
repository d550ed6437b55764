#pragma once

#include "cli/SpeechSink.h"
#include "platform/FileWriter.h"
#include "speech/AudioFileEncoder.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

// The speech encoded into a file as it comes, written the safe way: into a new file beside the target,
// which takes the target's place only when the whole speech is in it. A link at the target is replaced,
// never followed; until the end, and after any failure, the target stays as it was. The encoding runs on
// a thread of its own, a few seconds of audio behind at most, so that the engine never waits for it.
class AudioFileSink final : public SpeechSink {
public:
    // Opens the new file; failure() tells when it cannot be.
    AudioFileSink(const std::filesystem::path& target, AudioFileFormat format);
    ~AudioFileSink() override;
    AudioFileSink(const AudioFileSink&) = delete;
    AudioFileSink& operator=(const AudioFileSink&) = delete;

    bool write(std::string_view pcm, int sampleRate, int channels) override;
    bool finish() override;
    const std::string& failure() const override { return failure_; }

    // The new file while it is being written, for removing it at an interruption.
    const std::string& temporaryPath() const { return file_.temporaryPath(); }
    // The length of the speech written, in seconds.
    double seconds() const;

private:
    void failed(const std::string& reason);
    void encode();
    // Ends the encoding thread once it has encoded what it was handed; false when the encoder failed.
    bool stopEncoding();

    std::filesystem::path target_;
    AudioFileFormat format_;
    ReplacingFile file_;
    std::unique_ptr<AudioFileEncoder> encoder_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::string failure_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_; // PCM the thread has yet to encode
    std::size_t queuedBytes_ = 0;
    bool ending_ = false;
    bool encoderFailed_ = false;
    std::thread encoding_;
};
