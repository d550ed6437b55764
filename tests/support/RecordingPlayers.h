#pragma once

#include "platform/MediaCommands.h"
#include "platform/SoundOutput.h"
#include "platform/WavPlayer.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Players that only write down what they were asked: "play <n bytes>", "stop", "pause", "resume".
// The WAV player's sound is there from its play until its stop (or until the test ends it), and
// has been played as far as the test says: it stands still while held.
class RecordingWavPlayer final : public WavPlayer {
public:
    std::vector<std::string> calls;
    std::string lastImage;
    std::optional<Progress> progress;

    void playWavImage(std::string image) override
    {
        calls.push_back("play " + std::to_string(image.size()));
        lastImage = std::move(image);
        progress = Progress{};
    }
    void stopWavPlayback() override
    {
        calls.push_back("stop");
        progress.reset();
    }
    void pauseWavPlayback() override
    {
        calls.push_back("pause");
        if (progress)
            progress->paused = true;
    }
    void resumeWavPlayback() override
    {
        calls.push_back("resume");
        if (progress)
            progress->paused = false;
    }
    std::optional<Progress> wavProgress() const override { return progress; }

    // The sound has played this far, unless it is held.
    void playTo(std::chrono::microseconds played)
    {
        if (progress && !progress->paused)
            progress->played = played;
    }
};

// Records every command string as sent and answers each with `answer`.
class RecordingMediaCommands final : public MediaCommands {
public:
    std::vector<std::string> commands;
    int answer = kMediaOk;

    int sendCommand(std::string_view command) override
    {
        commands.emplace_back(command);
        return answer;
    }
};

// A sound output that is there or not, as the test says.
class FakeSoundOutput final : public SoundOutput {
public:
    bool present = true;
    bool available() const override { return present; }
};
