// What the players really send to a sound server: a private PulseAudio daemon with a null sink,
// whose monitor the test records.
#include "platform/AudioOutput.h"
#include "platform/FileWriter.h"
#include "platform/MediaCommandInterpreter.h"
#include "platform/QtWavPlayer.h"
#include "platform/TextCodec.h"
#include "support/Mp3Files.h"
#include "support/PulseServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Start marker, body, end marker: a sound heard whole shows all three at their full length.
constexpr double kStart = 2000;
// kMarked pairs are a frequency and a length in ms: 150, 800 and 150 ms, so a whole playback shows
// about 15, 80 and 15 blocks of 10 ms.
constexpr double kBody = 500;
constexpr double kEnd = 3000;
const std::vector<std::pair<double, int>> kMarked = {{kStart, 150}, {kBody, 800}, {kEnd, 150}};

// One PulseServer serves the whole suite: it is created in SetUpTestSuite and deleted in
// TearDownTestSuite. Each test gets its own AudioOutput and temporary directory.
class AudioPlayback : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The server object exists even when the daemon failed to start, so SetUp can check
        // running() and skip the test.
        server_ = new PulseServer;
        if (!server_->running())
            return;
        // The monitor of a fresh server reaches the recorder late until this process has
        // played once; a short silence settles it.
        AudioOutput output;
        QtWavPlayer player(output);
        server_->startRecording();
        // The first recording is thrown away; it only warms the monitor path.
        player.playWavImage(wavBytes(std::vector<short>(3200, 0), tone::kRate));
        output.settle(5s);
        std::this_thread::sleep_for(1000ms);
        server_->stopRecording();
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        if (!server_->running())
            GTEST_SKIP() << "no PulseAudio daemon could be started here";
        // The process id in the name keeps concurrent runs out of each other's directories.
        dir_ = std::filesystem::temp_directory_path() / ("langque-play-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        output_ = std::make_unique<AudioOutput>();
    }

    void TearDown() override
    {
        // The output is released before the directory is removed.
        output_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Waits until the channel has finished, then a little for the server to play out.
    std::vector<short> recordUntilDone(const std::string& channel, std::chrono::milliseconds limit)
    {
        // One deadline covers the wait for the channel. The recording is stopped even when the
        // limit passes, so a stuck channel fails in the checks rather than hanging the test.
        const auto end = std::chrono::steady_clock::now() + limit;
        EXPECT_TRUE(output_->settle(5s));
        while (output_->playing(channel) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return server_->stopRecording();
    }

    static void expectWhole(const std::vector<short>& recording)
    {
        // 10 ms blocks; a block that straddles two tones counts for neither.
        EXPECT_GE(tone::blocksWith(recording, kStart), 13) << "start of the sound lost";
        // The 800 ms body is 80 blocks, give or take 3.
        EXPECT_NEAR(tone::blocksWith(recording, kBody), 80, 3);
        EXPECT_GE(tone::blocksWith(recording, kEnd), 13) << "end of the sound lost";
    }

    static PulseServer* server_;
    std::filesystem::path dir_;
    std::unique_ptr<AudioOutput> output_;
};

PulseServer* AudioPlayback::server_ = nullptr;

// Wall time of f on steady_clock. The tests use it to check that play, stop and pause calls return
// within 20 ms, without waiting for the sound.
double millisecondsOf(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(AudioPlayback, WavImageIsHeardWholeFromItsFirstSample)
{
    // Each rate builds its tones with tone::segments at that rate, so the player must honour the
    // image's stated rate.
    for (int rate : {16000, 8000}) {
        SCOPED_TRACE(rate);
        QtWavPlayer player(*output_);
        server_->startRecording();
        const std::string image = wavBytes(tone::segments(kMarked, rate), rate);
        EXPECT_LT(millisecondsOf([&] { player.playWavImage(image); }), 20.0);
        expectWhole(recordUntilDone("wav", 10s));
    }
    EXPECT_TRUE(output_->available());
}

TEST_F(AudioPlayback, StopSilencesTheWavAtOnce)
{
    QtWavPlayer player(*output_);
    server_->startRecording();
    // A 3 s tone is 300 blocks. Stopping it about 500 ms in should leave between 20 and 120 of
    // them.
    player.playWavImage(wavBytes(tone::segments({{kBody, 3000}}), tone::kRate));
    ASSERT_TRUE(output_->settle(5s));
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(millisecondsOf([&] { player.stopWavPlayback(); }), 20.0);
    ASSERT_TRUE(output_->settle(5s));
    EXPECT_FALSE(output_->playing("wav"));
    std::this_thread::sleep_for(1000ms);
    const int heard = tone::blocksWith(server_->stopRecording(), kBody);
    // The lower bound shows the sound did play before the stop.
    EXPECT_GT(heard, 20);
    EXPECT_LT(heard, 120) << "the sound went on after the stop";
}

TEST_F(AudioPlayback, ANewWavReplacesThePreviousOne)
{
    QtWavPlayer player(*output_);
    server_->startRecording();
    player.playWavImage(wavBytes(tone::segments({{kStart, 3000}}), tone::kRate));
    ASSERT_TRUE(output_->settle(5s));
    // Still early in the 3 s first tone when the second image arrives.
    std::this_thread::sleep_for(400ms);
    player.playWavImage(wavBytes(tone::segments(kMarked), tone::kRate));
    const auto recording = recordUntilDone("wav", 10s);
    // The first sound stopped where the second began: far less than its 300 blocks.
    EXPECT_LT(tone::blocksWith(recording, kStart), 80);
    EXPECT_NEAR(tone::blocksWith(recording, kBody), 80, 3);
    EXPECT_GE(tone::blocksWith(recording, kEnd), 13);
}

TEST_F(AudioPlayback, Mp3ThroughTheCommandsIsHeardWhole)
{
    // A non-ASCII name with a space checks that the path survives the open command.
    const auto file = dir_ / "合成语音 tmp.mp3";
    ASSERT_TRUE(writeMp3(file, tone::segments(kMarked, 44100), 44100));
    MediaCommandInterpreter media(*output_);
    server_->startRecording();
    EXPECT_EQ(media.sendCommand(MediaOpenCommand(file, "77")), kMediaOk);
    EXPECT_LT(millisecondsOf([&] { EXPECT_EQ(media.sendCommand("play 77"), kMediaOk); }), 20.0);
    const auto recording = recordUntilDone(MediaCommandInterpreter::channelOf("77"), 10s);
    expectWhole(recording);
    EXPECT_EQ(media.sendCommand("close 77"), kMediaOk);
}

TEST_F(AudioPlayback, TmpMp3InATemporaryDirectoryOfAnyNameIsHeard)
{
    const std::string names[] = {"quote \"77\" dir", "\xF0\x9F\x98\x80 \xD8\xB4 \xEA\xB0\x80 not in GBK",
                                 "back\\slash\\"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto dir = dir_ / name;
        std::filesystem::create_directories(dir);
        // The MP3 is made once under a plain name and copied byte for byte, so only the directory
        // name differs between rounds.
        ASSERT_TRUE(writeMp3(dir_ / "source.mp3", tone::segments(kMarked, 44100), 44100));
        std::ifstream in(dir_ / "source.mp3", std::ios::binary);
        const std::string mp3{std::istreambuf_iterator<char>(in), {}};
        ASSERT_TRUE(WriteWholeFile(dir / "tmp.mp3", mp3, {.sharedDirectory = true, .mode = {}}));
        MediaCommandInterpreter media(*output_);
        server_->startRecording();
        ASSERT_EQ(media.sendCommand(MediaOpenCommand(dir / "tmp.mp3", "77")), kMediaOk);
        ASSERT_EQ(media.sendCommand("play 77"), kMediaOk);
        expectWhole(recordUntilDone(MediaCommandInterpreter::channelOf("77"), 10s));
        EXPECT_EQ(media.sendCommand("close 77"), kMediaOk);
    }
}

TEST_F(AudioPlayback, CloseSilencesTheAlias)
{
    const auto file = dir_ / "long.mp3";
    ASSERT_TRUE(writeMp3(file, tone::segments({{kBody, 3000}}, 44100), 44100));
    MediaCommandInterpreter media(*output_);
    server_->startRecording();
    // A raw open command with the path quoted by hand, rather than built by MediaOpenCommand.
    ASSERT_EQ(media.sendCommand("open \"" + file.string() + "\" alias 77"), kMediaOk);
    ASSERT_EQ(media.sendCommand("play 77"), kMediaOk);
    ASSERT_TRUE(output_->settle(5s));
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(media.sendCommand("close 77"), kMediaOk);
    ASSERT_TRUE(output_->settle(5s));
    std::this_thread::sleep_for(1000ms);
    const int heard = tone::blocksWith(server_->stopRecording(), kBody);
    EXPECT_GT(heard, 20);
    EXPECT_LT(heard, 120);
}

TEST_F(AudioPlayback, WavAndMp3SoundTogether)
{
    const auto file = dir_ / "web.mp3";
    ASSERT_TRUE(writeMp3(file, tone::segments({{kEnd, 1500}}, 44100), 44100));
    QtWavPlayer player(*output_);
    MediaCommandInterpreter media(*output_);
    server_->startRecording();
    player.playWavImage(wavBytes(tone::segments({{kBody, 1500}}), tone::kRate));
    ASSERT_EQ(media.sendCommand("open \"" + file.string() + "\" alias 77"), kMediaOk);
    ASSERT_EQ(media.sendCommand("play 77"), kMediaOk);
    ASSERT_TRUE(output_->settle(5s));
    EXPECT_TRUE(output_->playing("wav"));
    EXPECT_TRUE(output_->playing(MediaCommandInterpreter::channelOf("77")));
    std::this_thread::sleep_for(2000ms);
    const auto recording = server_->stopRecording();

    int both = 0;
    // Only whole 10 ms blocks are checked; a trailing partial block is dropped.
    for (std::size_t at = 0; at + tone::kBlock <= recording.size(); at += tone::kBlock) {
        // A block counts when each tone makes up more than a fifth of it. 100 such blocks is a
        // second of overlap between two 1.5 s sounds.
        if (tone::share(&recording[at], tone::kBlock, kBody) > 0.2
            && tone::share(&recording[at], tone::kBlock, kEnd) > 0.2)
            ++both;
    }
    EXPECT_GT(both, 100) << "the two players did not sound at the same time";
    EXPECT_EQ(media.sendCommand("close 77"), kMediaOk);
}

TEST_F(AudioPlayback, AHeldWavStandsStillAndGoesOnWithNothingLostOrRepeated)
{
    // Four tones of half a second: a stretch lost or heard twice changes a tone's length.
    const std::vector<std::pair<double, int>> tones = {{600, 500}, {900, 500}, {1300, 500}, {1700, 500}};
    QtWavPlayer player(*output_);
    server_->startRecording();
    player.playWavImage(wavBytes(tone::segments(tones), tone::kRate));
    ASSERT_TRUE(output_->settle(5s));
    // Tones two to four span 500–2000 ms, so 750 ms is inside the second tone.
    std::this_thread::sleep_for(750ms); // into the second tone
    EXPECT_LT(millisecondsOf([&] { player.pauseWavPlayback(); }), 20.0);
    ASSERT_TRUE(player.wavProgress());
    EXPECT_TRUE(player.wavProgress()->paused) << "held at once, as the caller sees it";
    ASSERT_TRUE(output_->settle(5s));
    std::this_thread::sleep_for(200ms); // the output's report of the held place comes in
    const auto held = player.wavProgress()->played;
    // The held place must fall near the 750 ms point, between 400 and 1200 ms.
    EXPECT_GT(held, 400ms);
    EXPECT_LT(held, 1200ms);
    std::this_thread::sleep_for(1000ms);
    // Exact equality: a paused sound's position must not move at all.
    EXPECT_EQ(player.wavProgress()->played, held) << "a held sound's time stands still";
    // A paused channel still counts as playing.
    EXPECT_TRUE(output_->playing("wav"));
    player.resumeWavPlayback();
    EXPECT_FALSE(player.wavProgress()->paused);
    const auto recording = recordUntilDone("wav", 10s);
    EXPECT_FALSE(player.wavProgress()) << "the sound has ended";

    for (const auto& [frequency, milliseconds] : tones)
        EXPECT_NEAR(tone::blocksWith(recording, frequency), milliseconds / 10, 4) << frequency << " Hz";
    // The hold is heard as silence of about its length between the first and the last tone.
    int longestQuiet = 0, quiet = 0;
    bool toneHeard = false;
    for (std::size_t at = 0; at + tone::kBlock <= recording.size(); at += tone::kBlock) {
        const bool sounding = tone::share(&recording[at], tone::kBlock, 600) > 0.5
            || tone::share(&recording[at], tone::kBlock, 900) > 0.5
            || tone::share(&recording[at], tone::kBlock, 1300) > 0.5
            || tone::share(&recording[at], tone::kBlock, 1700) > 0.5;
        if (sounding) {
            if (toneHeard)
                longestQuiet = std::max(longestQuiet, quiet);
            toneHeard = true;
            quiet = 0;
        } else if (toneHeard) {
            ++quiet;
        }
    }
    // The hold lasts a settle, 200 ms and 1000 ms, about 120 blocks in all, so 95 to 160 allows
    // for timing slack.
    EXPECT_GE(longestQuiet, 95);
    EXPECT_LE(longestQuiet, 160);
}

TEST_F(AudioPlayback, AHeldSoundStaysUntilAStopEndsIt)
{
    QtWavPlayer player(*output_);
    // A 300 ms tone, far shorter than the 1500 ms hold that follows.
    player.playWavImage(wavBytes(tone::segments({{kBody, 300}}), tone::kRate));
    ASSERT_TRUE(output_->settle(5s));
    player.pauseWavPlayback();
    ASSERT_TRUE(output_->settle(5s));
    // Held well past the sound's own length and the tail the output waits for after it.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(player.wavProgress());
    player.stopWavPlayback();
    EXPECT_FALSE(player.wavProgress());
    player.resumeWavPlayback(); // nothing to resume: nothing happens
    ASSERT_TRUE(output_->settle(5s));
    EXPECT_FALSE(output_->playing("wav"));
}
