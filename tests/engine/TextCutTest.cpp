// msc_TextCut through the library: the session's encoding and lexicons decide,
// the user's words included.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/MscRun.h"

namespace {

using namespace msctest;

class TextCut : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        int code = MSC_OK;
        const char* id = QTTSSessionBegin(params({{"tte", "UTF8"}}).c_str(), &code);
        ASSERT_NE(id, nullptr);
        session_ = id;
    }

    // length starts at 99 so that a call leaving it unset is not taken for a cut of 0. Given
    // error, the code is handed back unchecked so a test can expect a failure; without it, any
    // code but MSC_OK fails the test.
    unsigned cut(const std::string& text, unsigned maxBytes, int* error = nullptr)
    {
        unsigned length = 99;
        const int code =
            msc_TextCut(session_.c_str(), text.data(), static_cast<unsigned>(text.size()), maxBytes, &length);
        if (error)
            *error = code;
        else
            EXPECT_EQ(code, MSC_OK);
        return length;
    }

    std::string session_;
};

TEST_F(TextCut, FirstPieceOfALongText)
{
    const std::string sentence = "今天天气很好，我们去公园散步。";
    std::string book;
    while (book.size() < 100000)
        book += sentence;
    // Only the start is looked at: a text far longer than max_text_size is fine.
    const unsigned piece = cut(book, 2048);
    // The sentence is 15 characters, 45 bytes in UTF-8, and the most whole sentences within 2048
    // bytes is 45 × 45 = 2025, the one value these three checks all allow.
    EXPECT_LE(piece, 2048u);
    EXPECT_GT(piece, 2048u - sentence.size());
    EXPECT_EQ(piece % sentence.size(), 0u);
    EXPECT_EQ(cut(sentence, 2048), sentence.size());
}

TEST_F(TextCut, TheUsersWordsAreNotCut)
{
    const std::string text = "我爱朗雀工具";
    const unsigned insideTheWord = static_cast<unsigned>(std::string("我爱朗").size());
    // 9 bytes end after 朗, between two characters, and with no user word there the cut ends there.
    EXPECT_EQ(cut(text, insideTheWord), insideTheWord);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("msc-cut-lexicon-" + std::to_string(getpid()) + ".txt");
    std::ofstream(file) << "朗雀\tlang3 que4\n";
    ASSERT_EQ(msc_SetUserLexicon(file.c_str(), nullptr, nullptr), MSC_OK);
    // With 朗雀 a user word, ending after 朗 would split it, so the cut falls back to 6 bytes, before
    // 朗.
    EXPECT_EQ(cut(text, insideTheWord), std::string("我爱").size());
    std::filesystem::remove(file);
}

TEST_F(TextCut, TheSessionsEncodingIsRead)
{
    int code = MSC_OK;
    const std::string gbkSession = QTTSSessionBegin(params({{"tte", "GBK"}}).c_str(), &code);
    const std::string text = encode("啊啊啊啊啊啊", "GBK");
    unsigned length = 0;
    // Six GBK characters are 12 bytes of two each, and a 5-byte limit may end only between two of
    // them, so the length is even and at most 5.
    ASSERT_EQ(msc_TextCut(gbkSession.c_str(), text.data(), static_cast<unsigned>(text.size()), 5, &length), MSC_OK);
    EXPECT_EQ(length % 2, 0u);
    EXPECT_LE(length, 5u);
}

TEST_F(TextCut, FailsOnWhatItCannotUse)
{
    int error = MSC_OK;
    unsigned length = 99;
    EXPECT_EQ(msc_TextCut("no-such-session", "好", 3, 100, &length), MSC_ERROR_UNKNOWN_SESSION);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(cut("", 100, &error), 0u);
    EXPECT_EQ(error, MSC_ERROR_INVALID_PARAMETER);
    // 3 bytes hold only 你, yet the call refuses with MSC_ERROR_INVALID_PARAMETER and 0 rather than
    // returning 3.
    EXPECT_EQ(cut("你好你好", 3, &error), 0u);
    EXPECT_EQ(error, MSC_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(msc_TextCut(session_.c_str(), nullptr, 3, 100, &length), MSC_ERROR_INVALID_PARAMETER);
    QTTSFini();
    EXPECT_EQ(msc_TextCut(session_.c_str(), "好", 3, 100, &length), MSC_ERROR_NOT_INITIALIZED);
    ASSERT_EQ(QTTSInit(kProgramConfig), MSC_OK);
}

} // namespace
