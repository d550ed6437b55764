// One session's life: its id, its texts one after another, its end, and the
// codes for everything used out of turn.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/MscRun.h"

using namespace msctest;

namespace {

// The fixture's helpers wrap the C calls: begin opens a session and returns its id, or "" when it
// fails; put passes a text with its size in bytes; and poll calls QTTSAudioGet once and returns
// its error code, handing back the status. The tests walk one session through its order of use: no
// audio before any text, no second text until the first one's audio is collected, a byte limit of
// 2048, refusal of ended or unknown ids, a prompt stop when a session ends, and a Fini called
// while texts are still being made.
class SessionTest : public EngineTest {
protected:
    std::string begin(const std::string& parameters = params())
    {
        int error = -1;
        const char* id = QTTSSessionBegin(parameters.c_str(), &error);
        EXPECT_EQ(error, MSC_OK);
        // An empty id stands in for a failed begin, so the test goes on to see refusals rather
        // than building a string from null.
        return id ? id : "";
    }
    static int put(const std::string& id, std::string_view text)
    {
        return QTTSTextPut(id.c_str(), text.data(), static_cast<unsigned>(text.size()), "");
    }
    static int poll(const std::string& id, int& status)
    {
        unsigned length = 0;
        int error = -1;
        QTTSAudioGet(id.c_str(), &length, &status, &error);
        return error;
    }
};

// 2048 bytes of Chinese, the most the program sends.
std::string longestText()
{
    std::string text;
    // "好" is 3 bytes in UTF-8, so 681 × 3 = 2043, and with "。" (3 bytes) and ".." (2 bytes) added
    // the text is exactly 2048 bytes.
    for (int i = 0; i < 681; ++i)
        text += "好";
    return text + "。..";
}

TEST_F(SessionTest, UnknownAndEndedIdsAreRefusedEverywhere)
{
    const std::string id = begin();
    ASSERT_EQ(put(id, "hello"), MSC_OK);
    ASSERT_EQ(QTTSSessionEnd(id.c_str(), "正常关闭"), MSC_OK);
    // Three kinds of stale id: the one just ended, one that was never issued, and the empty
    // string.
    for (const std::string& stale : {id, std::string("msc-session-999999"), std::string("")}) {
        SCOPED_TRACE(stale);
        EXPECT_EQ(put(stale, "hello"), MSC_ERROR_UNKNOWN_SESSION);
        int status = 0;
        EXPECT_EQ(poll(stale, status), MSC_ERROR_UNKNOWN_SESSION);
        // Even a refused poll reports status 2.
        EXPECT_EQ(status, 2);
        EXPECT_EQ(QTTSSessionEnd(stale.c_str(), ""), MSC_ERROR_UNKNOWN_SESSION);
    }
}

TEST_F(SessionTest, AudioBeforeAnyTextIsRefused)
{
    const std::string id = begin();
    int status = 0;
    EXPECT_EQ(poll(id, status), MSC_ERROR_NO_TEXT);
    EXPECT_EQ(status, 2);
}

TEST_F(SessionTest, ANewTextWaitsUntilTheLastAudioIsCollected)
{
    const std::string id = begin();
    ASSERT_EQ(put(id, "今天天气很好。"), MSC_OK);
    // The session refuses a second text as busy while the first one's audio is still uncollected.
    EXPECT_EQ(put(id, "明天。"), MSC_ERROR_SESSION_BUSY);
    Synthesis first;
    collect(id.c_str(), first);
    ASSERT_TRUE(first.complete());
    // Done stays done, with no audio, until the next text.
    int status = 0;
    // After completion, polling still succeeds and keeps reporting status 2 until a new text is
    // put.
    EXPECT_EQ(poll(id, status), MSC_OK);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(put(id, "今天天气很好。今天天气很好。"), MSC_OK);
    Synthesis second;
    collect(id.c_str(), second);
    ASSERT_TRUE(second.complete());
    // The second text is the first one twice over, so its audio must be more than 1.5 times as
    // long.
    EXPECT_GT(seconds(second.pcm), seconds(first.pcm) * 1.5);
}

TEST_F(SessionTest, TextLengthIsCheckedInBytesAgainstTheLimit)
{
    const std::string text = longestText();
    ASSERT_EQ(text.size(), 2048u);
    const std::string id = begin();
    // One byte over the limit, 2049 bytes, is refused even though the text is still only
    // characters.
    EXPECT_EQ(put(id, text + "!"), MSC_ERROR_TEXT_TOO_LONG);
    ASSERT_EQ(put(id, text), MSC_OK);
    // A refused text leaves the session as it was: the accepted one still comes through.
    Synthesis s;
    collect(id.c_str(), s);
    EXPECT_TRUE(s.complete());
    EXPECT_GT(seconds(s.pcm), 60);
}

TEST_F(SessionTest, EndingASessionStopsItsSynthesisAtOnce)
{
    const std::string id = begin();
    ASSERT_EQ(put(id, longestText()), MSC_OK);
    int status = 0;
    // One poll before ending the session, so that synthesis of the long text is under way when the
    // end arrives.
    ASSERT_EQ(poll(id, status), MSC_OK);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(QTTSSessionEnd(id.c_str(), "正常关闭"), MSC_OK);
    // The next session is not queued behind the rest of the long text.
    const Synthesis next = synthesize(params(), "你好。");
    EXPECT_TRUE(next.complete());
    // The 500 ms bound covers the end call plus a whole short synthesis.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// A plain TEST rather than the fixture, because it runs its own Init and Fini around sessions it
// leaves unfinished.
TEST(SessionFini, FiniWhileTextsAreBeingMadeEndsThemAndStartsAgainCleanly)
{
    ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
    for (int i = 0; i < 3; ++i) {
        int error = -1;
        const char* id = QTTSSessionBegin(params().c_str(), &error);
        ASSERT_NE(id, nullptr);
        ASSERT_EQ(QTTSTextPut(id, longestText().c_str(), 2048, ""), MSC_OK);
    }
    // Fini is called while three sessions each still have 2048 bytes in progress, and it must
    // return OK so that a fresh Init can synthesize again.
    EXPECT_EQ(QTTSFini(), MSC_OK);
    ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
    EXPECT_TRUE(synthesize(params(), "你好。").complete());
    EXPECT_EQ(QTTSFini(), MSC_OK);
}

} // namespace
