// The synthesis run against the stand-in engine library, which can refuse or break each step
// and records every call.
#include "platform/AsciiText.h"
#include "platform/TextCodec.h"
#include "speech/SpeechState.h"
#include "speech/SpeechSynthesis.h"
#include "speech/WavWriter.h"
#include "support/FakeDialogs.h"
#include "support/FakeEngine.h"
#include "support/FakeSynthesisView.h"
#include "support/RecordingPlayers.h"

#include <gtest/gtest.h>

namespace {

using Steps = std::vector<std::string>;

class SynthesisRunTest : public testing::Test {
protected:
    // Every test starts with a synthesis object built with default limits.
    SynthesisRunTest() { speech_ = makeSpeech({}); }

    // Builds a SpeechSynthesis over the fixture's shared state, view, players and dialogs, and
    // loads the library from LANGQUE_FAKE_MSC_DIR. It then clears the view log and the engine
    // calls, so tests see only their own steps. Assigning the result to speech_ replaces the
    // previous object.
    std::unique_ptr<SpeechSynthesis> makeSpeech(SynthesisRun::Limits limits)
    {
        SpeechSynthesis::Options options;
        options.libraryDirectories = {LANGQUE_FAKE_MSC_DIR};
        options.exportDirectory = dir_.path();
        options.limits = limits;
        options.soundOutput = &sound_;
        auto speech = std::make_unique<SpeechSynthesis>(state_, view_, player_, media_, dialogs_, options);
        speech->SetUpSpeechSdk([] {});
        view_.log.clear();
        engine_.clear();
        return speech;
    }

    void TearDown() override { speech_->sdk().fini(); }

    // Joins the first three pieces the engine delivers, which is the audio a normal run collects.
    static std::string threePieces() { return FakeEngine::piece(0) + FakeEngine::piece(1) + FakeEngine::piece(2); }

    TempDir dir_;
    FakeEngine engine_{dir_};
    SpeechState state_;
    FakeSynthesisView view_;
    RecordingWavPlayer player_;
    RecordingMediaCommands media_;
    FakeSoundOutput sound_;
    FakeDialogs dialogs_;
    // Declared last, speech_ is destroyed first, before the members it holds references to.
    std::unique_ptr<SpeechSynthesis> speech_;
};

} // namespace

TEST_F(SynthesisRunTest, AWholeRunPutsTheTextCollectsEveryPieceAndPlaysTheWav)
{
    // The text mixes GBK Chinese, a full-width comma and ASCII spaces, all of which must reach the
    // engine untouched.
    view_.text = gbk("你好，世界 a b");
    speech_->StartSynthesis();

    EXPECT_EQ(view_.steps(),
              (Steps{"busy", "status 成功发送转换文本,等待返回结果中...", "status 正在合成语音,请稍候...", "idle",
                     "status 语音已合成"}));
    // One event pass per piece, none for the empty poll.
    EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "events"), 3);
    // The stored result is the three pieces wrapped by BuildWav with the chosen format.
    const std::string wav = BuildWav(threePieces(), view_.settings.audioFormat);
    EXPECT_EQ(state_.exportAudio, wav);
    // The player is stopped before the new WAV plays.
    EXPECT_EQ(player_.calls, (Steps{"stop", "play 3044"}));
    EXPECT_EQ(player_.lastImage, wav);
    // The session id is kept after the run, to be ended by the next run or by the close.
    EXPECT_EQ(state_.currentSessionId, "fake-1");
    // The whole text, spaces included, with its byte count and empty parameters.
    EXPECT_EQ(engine_.callsButPolls(),
              (Steps{"begin " + kDefaultSessionParameters,
                     "textput fake-1 " + std::to_string(view_.text.size()) + " " + lowerHex(view_.text) + " params="}));
    // Four polls: three that return pieces and a final one that brings the event-free empty
    // answer.
    EXPECT_EQ(engine_.polls(), 4);
    EXPECT_FALSE(view_.busy);
}

TEST_F(SynthesisRunTest, WithoutASoundOutputTheStatusSaysSoAndTheResultIsSavedAllTheSame)
{
    sound_.present = false;
    view_.text = gbk("你好");
    speech_->StartSynthesis();
    // Only the final status changes; the result is still stored, and the export below writes it.
    EXPECT_EQ(view_.steps().back(), "status 没有声音输出设备，可保存语音");
    const std::string wav = BuildWav(threePieces(), view_.settings.audioFormat);
    EXPECT_EQ(state_.exportAudio, wav);

    const auto saved = dir_.file("合成语音.wav");
    dialogs_.fileAnswers.push_back(saved);
    speech_->ExportSpeech();
    EXPECT_EQ(TempDir::read(saved), wav);
    // Exactly one message appears: the success of the save.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "导出成功:" + saved.string());
}

TEST_F(SynthesisRunTest, TheRateOfTheWavFollowsTheAudioFormat)
{
    view_.settings.audioFormat = {0, "audio/L16;rate=8000"};
    speech_->StartSynthesis();
    EXPECT_EQ(state_.exportAudio, BuildWav(threePieces(), view_.settings.audioFormat));
    // Offset 24 of a canonical WAV header holds the sample rate as a little-endian 32-bit value,
    // and 0x1F40 is 8000.
    EXPECT_EQ(state_.exportAudio.substr(24, 4), std::string("\x40\x1f\0\0", 4));
}

TEST_F(SynthesisRunTest, BlankTextIsRefusedWithFocusInTheBox)
{
    // Empty text, ASCII spaces, GBK full-width spaces and a mix of both all count as blank.
    for (const std::string& text : {std::string(), std::string("   "), gbk("　　"), gbk(" 　 　")}) {
        SCOPED_TRACE(lowerHex(text));
        view_.log.clear();
        view_.text = text;
        speech_->StartSynthesis();
        // Focus returns to the text box before the status is shown.
        EXPECT_EQ(view_.log, (Steps{"focus", "status 请输入要合成语音的文本"}));
    }
    // Blank text is refused before any engine call, and no result is stored.
    EXPECT_TRUE(engine_.calls().empty());
    EXPECT_TRUE(state_.exportAudio.empty());
}

TEST_F(SynthesisRunTest, LineBreaksAndOtherNonBlankTextsAreSentUnchanged)
{
    // "、" is A1 A2: its lead byte A1 must not pair with the trail of the character before.
    for (const std::string& text :
         {std::string("\r\n"), std::string("\n\n"), gbk("　a　"), gbk("啊、"), std::string("\t")}) {
        SCOPED_TRACE(lowerHex(text));
        engine_.clear();
        view_.text = text;
        speech_->StartSynthesis();
        // The last non-poll call is the text put, which must carry the byte count and the hex of
        // the exact bytes.
        const auto calls = engine_.callsButPolls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_NE(calls.back().find(" " + std::to_string(text.size()) + " " + lowerHex(text) + " "), std::string::npos)
            << calls.back();
        // Each such text completes a whole run.
        EXPECT_EQ(view_.steps().back(), "status 语音已合成");
    }
}

TEST_F(SynthesisRunTest, IncompleteSettingsAreRefusedBeforeAnyRoute)
{
    // The flag proves the web route is never reached.
    bool webRouteRan = false;
    speech_->setWebRoute([&] { webRouteRan = true; });
    std::vector<ViewChange> rows = unmadeChoices();
    // The web route does not use a compression level and is refused without one all the same.
    rows.push_back({"multi-language without compression level", [](FakeSynthesisView& v) {
                        // Engine 3 with level index -1 and an empty label is an unmade choice.
                        v.settings.engineType = {3, gbk("多语言语音引擎")};
                        v.settings.compressionLevel = {-1, ""};
                    }});
    for (const auto& [name, change] : rows) {
        SCOPED_TRACE(name);
        FakeSynthesisView fresh;
        // Each row starts from a fresh view's settings, so earlier rows' changes do not carry
        // over.
        view_.settings = fresh.settings;
        view_.log.clear();
        change(view_);
        speech_->StartSynthesis();
        // The status is the only view step, and the button is never set busy.
        EXPECT_EQ(view_.log, (Steps{"status 请将合成参数设置完整!"}));
    }
    EXPECT_FALSE(webRouteRan);
    EXPECT_TRUE(engine_.calls().empty());
}

TEST_F(SynthesisRunTest, MultiLanguageGoesToTheWebRouteAndLeavesTheEngineAlone)
{
    speech_->StartSynthesis(); // a held session, which the web route must not end
    engine_.clear();
    view_.log.clear();
    view_.settings.engineType = {3, gbk("多语言语音引擎")};

    // Until a route is attached, the route's failure text.
    speech_->StartSynthesis();
    // With no route attached, the multi-language choice only shows the route's failure status.
    EXPECT_EQ(view_.log, (Steps{"status 文本合成失败，请重新输入..."}));

    int routed = 0;
    // The counter shows the attached route runs exactly once per start.
    speech_->setWebRoute([&] { ++routed; });
    view_.log.clear();
    speech_->StartSynthesis();
    EXPECT_EQ(routed, 1);
    EXPECT_TRUE(view_.log.empty()) << "the button was touched";
    EXPECT_TRUE(engine_.calls().empty());
    // The session held from the first run survives the routed run.
    EXPECT_EQ(state_.currentSessionId, "fake-1");
}

TEST_F(SynthesisRunTest, TheSecondRunEndsTheFirstSessionBeforeItsBegin)
{
    speech_->StartSynthesis();
    engine_.clear();
    speech_->StartSynthesis();
    const auto calls = engine_.callsButPolls();
    ASSERT_GE(calls.size(), 2u);
    // The second run ends the held session with the close reason before its begin, and the new
    // begin gets the next id.
    EXPECT_EQ(calls[0], "end fake-1 " + gbk("正常关闭"));
    EXPECT_EQ(calls[1], "begin " + kDefaultSessionParameters);
    EXPECT_EQ(state_.currentSessionId, "fake-2");
}

TEST_F(SynthesisRunTest, ARefusedBeginLeavesNoSessionAndTheButtonIdle)
{
    // The begin either fails outright or returns an empty id, and both count as failure.
    for (const char* mode : {"refuse-begin", "empty-id"}) {
        SCOPED_TRACE(mode);
        state_.exportAudio = "old";
        FakeEngine::setMode(mode);
        view_.log.clear();
        speech_->StartSynthesis();
        EXPECT_EQ(view_.log, (Steps{"status 启动会话失败，请检查appid是否可用"}));
        EXPECT_TRUE(state_.currentSessionId.empty());
        EXPECT_EQ(state_.exportAudio, "old");

        // The next run has nothing to end before its own begin.
        FakeEngine::setMode("ok");
        engine_.clear();
        speech_->StartSynthesis();
        ASSERT_FALSE(engine_.calls().empty());
        // rfind with position 0 tests for the prefix; no end comes first because the refusal left
        // no session held.
        EXPECT_EQ(engine_.calls().front().rfind("begin ", 0), 0u);
        EXPECT_EQ(view_.steps().back(), "status 语音已合成");

        // A session is held again for the next row.
        FakeEngine::setMode(mode);
        speech_->StartSynthesis();
    }
}

TEST_F(SynthesisRunTest, FailuresAfterTheBeginReturnTheButtonAndKeepTheOldResult)
{
    struct Row {
        const char* mode;
        Steps steps;
    };
    const std::vector<Row> rows = {
        {"refuse-text", {"busy", "status 发送转换文本失败", "idle"}},
        {"error-mid-run",
         {"busy", "status 成功发送转换文本,等待返回结果中...", "status 正在合成语音,请稍候...",
          "status 合成失败，请重试", "idle"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        state_.exportAudio = "old";
        player_.calls.clear();
        view_.log.clear();
        FakeEngine::setMode(row.mode);
        speech_->StartSynthesis();
        EXPECT_EQ(view_.steps(), row.steps);
        EXPECT_FALSE(view_.busy);
        EXPECT_EQ(state_.exportAudio, "old");
        // A failed run neither stores nor plays anything.
        EXPECT_TRUE(player_.calls.empty());
        // The session stays held, for the next run or the close to end.
        EXPECT_FALSE(state_.currentSessionId.empty());
    }
}

TEST_F(SynthesisRunTest, AnEngineThatNeverEndsFailsAfterTheWaitWithoutSpinning)
{
    // The limits are an overall wait of 300 ms, a 2 ms pause between polls and a 64 MiB audio cap,
    // so only the wait can end this run.
    speech_ = makeSpeech({std::chrono::milliseconds(300), std::chrono::milliseconds(2), std::size_t(64) << 20});
    state_.exportAudio = "old";
    FakeEngine::setMode("never-end");
    const auto start = std::chrono::steady_clock::now();
    speech_->StartSynthesis();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(view_.steps(),
              (Steps{"busy", "status 成功发送转换文本,等待返回结果中...", "status 正在合成语音,请稍候...",
                     "status 合成失败，请重试", "idle"}));
    EXPECT_EQ(state_.exportAudio, "old");
    // The run lasts at least the wait, yet ends well within five seconds.
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::seconds(5));
    // 300 ms at one poll per 2 ms or more; a loop without a pause makes thousands.
    EXPECT_LT(engine_.polls(), 200);
}

TEST_F(SynthesisRunTest, AnEngineThatNeverStopsDeliveringFailsAtTheAudioLimit)
{
    // A one-minute wait and a 20000-byte audio cap mean the cap is what stops the endless
    // delivery.
    speech_ = makeSpeech({std::chrono::milliseconds(60000), std::chrono::milliseconds(2), 20000});
    FakeEngine::setMode("endless");
    speech_->StartSynthesis();
    EXPECT_EQ(view_.steps().back(), "idle");
    EXPECT_EQ(view_.steps()[view_.steps().size() - 2], "status 合成失败，请重试");
    // Nothing from the over-long run is stored.
    EXPECT_TRUE(state_.exportAudio.empty());
    EXPECT_LE(engine_.polls(), 22);
}

TEST_F(SynthesisRunTest, ClosingDuringARunStopsTheLoopBeforeTheSessionEndsAndTheEngineIsReleased)
{
    state_.exportAudio = "old";
    FakeEngine::setMode("never-end");
    std::size_t logAtClose = 0;
    // The hook runs inside an event pass of the run, while the run still reports running.
    view_.duringEvents = [&] {
        EXPECT_TRUE(speech_->run().running());
        speech_->ShutDown();
        // Recording the log size at the close lets the test detect any later view step.
        logAtClose = view_.log.size();
    };
    speech_->StartSynthesis();

    EXPECT_FALSE(speech_->run().running());
    EXPECT_EQ(view_.log.size(), logAtClose) << "the view was touched after the close";
    EXPECT_EQ(state_.exportAudio, "old");
    EXPECT_TRUE(player_.calls.empty());
    const auto calls = engine_.calls();
    ASSERT_GE(calls.size(), 2u);
    // The end comes second to last and fini last, so no engine call follows the release.
    EXPECT_EQ(calls[calls.size() - 2], "end fake-1 " + gbk("正常关闭"));
    EXPECT_EQ(calls.back(), "fini") << "the engine was called after its release";

    // A new run after such a stop is not mistaken for a stopped one.
    view_.duringEvents = nullptr;
    FakeEngine::setMode("ok");
    // Set-up is needed again because the close released the library.
    speech_->SetUpSpeechSdk([] {});
    speech_->StartSynthesis();
    EXPECT_EQ(view_.steps().back(), "status 语音已合成");
}

TEST_F(SynthesisRunTest, EventsDuringARunMayUseTheOtherButtons)
{
    state_.exportAudio = "previous";
    dialogs_.fileAnswers.push_back(dir_.file("saved.wav"));
    int clicks = 0;
    view_.duringEvents = [&] {
        // Only the first event pass issues the clicks, so the nested calls happen once.
        if (clicks++ == 0) {
            speech_->StartSynthesis(); // a click that slipped past the disabled button
            speech_->StopPlayback();
            speech_->ExportSpeech();
        }
    };
    speech_->StartSynthesis();
    EXPECT_EQ(TempDir::read(dir_.file("saved.wav")), "previous") << "a save during a run writes the previous result";
    // The nested StartSynthesis adds no begin or text put, leaving only the outer run's two calls.
    EXPECT_EQ(engine_.callsButPolls().size(), 2u) << "a second run started inside the first";
    // The two stops are the run's own stop before playing and the nested StopPlayback.
    EXPECT_EQ(player_.calls, (Steps{"stop", "stop", "play 3044"}));
    EXPECT_EQ(view_.steps().back(), "status 语音已合成");
}
