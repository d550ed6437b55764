// Where the audio of a run stands in its text: the trail the run records from the engine, and
// the sentence and word it points at for a played time.
#include "speech/TextTrail.h"
#include "platform/TextCodec.h"
#include "speech/SpeechState.h"
#include "speech/SpeechSynthesis.h"
#include "support/FakeDialogs.h"
#include "support/FakeEngine.h"
#include "support/FakeSynthesisView.h"
#include "support/RecordingPlayers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The UTF-8 of a span of a GBK text, "" for an empty one.
std::string spanText(const std::string& gbkText, const TextSpan& span)
{
    return span.empty() ? "" : utf8(gbkText.substr(span.from, span.to - span.from));
}

TEST(TextTrail, PointsAtTheSentenceAndWordThatThePlayedAudioGoesOnWith)
{
    // Sentences end at their marks (with closing quotes) and at line breaks; 3.5 and a.b go on.
    const std::string text = gbk("“你好，世界。”今天3.5度！\r\n  a.b 我们走吧？？ 好");
    TextTrail trail(text, 16000);
    const auto at = [&](const char* word) { return text.find(gbk(word)); };
    // Pieces of a tenth of a second: the engine's offsets after each.
    trail.add(1600, at("世界"));
    trail.add(3200, at("今天"));
    trail.add(4800, at("3.5"));
    trail.add(6400, at("a.b"));
    trail.add(8000, at("我们"));
    trail.add(9600, at("好") == std::string::npos ? 0 : text.rfind(gbk("好")));
    trail.add(11200, text.size());

    struct Row {
        std::chrono::microseconds played;
        const char* sentence;
        const char* word;
    };
    const Row rows[] = {
        {0us, "“你好，世界。”", "你好"},
        {99ms, "“你好，世界。”", "你好"},
        {100ms, "“你好，世界。”", "世界"},
        {250ms, "今天3.5度！", "今天"},
        {300ms, "今天3.5度！", "3.5度"},
        {400ms, "a.b 我们走吧？？", "a.b"},
        {500ms, "a.b 我们走吧？？", "我们走吧"},
        {600ms, "好", "好"},
        {700ms, "", ""}, // all spoken
        {10s, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.played.count()) + " us");
        const HeardText heard = trail.heardAt(row.played);
        EXPECT_EQ(spanText(text, heard.sentence), row.sentence);
        EXPECT_EQ(spanText(text, heard.word), row.word);
    }
}

TEST(TextTrail, NeverFallsBackNorLeavesTheText)
{
    const std::string text = gbk("一二。三四。");
    TextTrail trail(text, 8000);
    EXPECT_TRUE(trail.empty());
    EXPECT_EQ(trail.heardAt(0us), HeardText{}) << "an engine that says nothing marks nothing";
    trail.add(800, 6);
    trail.add(400, 2);    // earlier and behind: held where it was
    trail.add(1600, 999); // beyond the text: its end
    EXPECT_EQ(spanText(text, trail.heardAt(150ms).sentence), "三四。");
    EXPECT_EQ(trail.heardAt(200ms), HeardText{});
}

class RunTrail : public testing::Test {
protected:
    std::unique_ptr<SpeechSynthesis> speech(const char* libraryDirectory)
    {
        SpeechSynthesis::Options options;
        options.libraryDirectories = {libraryDirectory};
        options.exportDirectory = dir_.path();
        auto made = std::make_unique<SpeechSynthesis>(state_, view_, player_, media_, dialogs_, options);
        made->SetUpSpeechSdk([] {});
        made->run().setPlayedListener([this](TextTrail trail) { trails_.push_back(std::move(trail)); });
        return made;
    }

    TempDir dir_;
    FakeEngine engine_{dir_};
    SpeechState state_;
    FakeSynthesisView view_;
    RecordingWavPlayer player_;
    RecordingMediaCommands media_;
    FakeDialogs dialogs_;
    std::vector<TextTrail> trails_;
};

TEST_F(RunTrail, TheRunKeepsWhereEachPieceEndsInTheTextItPut)
{
    // The stand-in takes the text a third further with each of its three pieces (500 samples each).
    view_.text = gbk("一二。三四。五六。");
    const auto synthesis = speech(LANGQUE_FAKE_MSC_DIR);
    synthesis->StartSynthesis();
    ASSERT_EQ(trails_.size(), 1u);
    const TextTrail& trail = trails_.front();
    EXPECT_EQ(trail.text(), view_.text);
    const std::pair<std::chrono::microseconds, const char*> rows[] = {
        {0us, "一二。"}, {31ms, "一二。"}, {32ms, "三四。"}, {70ms, "五六。"}, {94ms, ""}};
    for (const auto& [played, sentence] : rows)
        EXPECT_EQ(spanText(view_.text, trail.heardAt(played).sentence), sentence) << played.count();
    synthesis->sdk().fini();
}

TEST_F(RunTrail, AnOlderEngineLibraryPlaysWithAnEmptyTrail)
{
    view_.text = gbk("一二。三四。五六。");
    const auto synthesis = speech(LANGQUE_FAKE_MSC_OLDER_DIR);
    ASSERT_TRUE(synthesis->sdk().loaded());
    unsigned offset = 7;
    EXPECT_EQ(synthesis->sdk().audioTextOffset("fake-1", &offset), SpeechSdk::kFunctionMissing);
    EXPECT_EQ(offset, 0u);
    synthesis->StartSynthesis();
    EXPECT_EQ(view_.log.back(), "status 语音已合成");
    ASSERT_EQ(trails_.size(), 1u);
    EXPECT_TRUE(trails_.front().empty());
    EXPECT_EQ(player_.calls, (std::vector<std::string>{"stop", "play 3044"}));
    synthesis->sdk().fini();
}

} // namespace
