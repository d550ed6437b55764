// Where a long text is cut into pieces: sentence ends first, then clause
// ends, then word boundaries, never inside a character of the text's encoding
// nor inside SSML markup.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "MandarinLexicon.h"
#include "MandarinReader.h"
#include "TextCut.h"

namespace {

const std::string kLexicon = LANGQUE_SOURCE_DIR "/engine/data/mandarin.lex";

const msc::MandarinReader& reader()
{
    static const auto lexicon = msc::MandarinLexicon::load(kLexicon);
    static const msc::MandarinReader reader(*lexicon, nullptr);
    return reader;
}

std::string encode(const std::string& utf8, const char* encoding)
{
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    std::string out(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

TEST(TextCut, PrefersSentenceEndsThenClausesThenWords)
{
    struct Row {
        const char* name;
        std::string text;  // UTF-8
        std::string limit; // the piece may hold the bytes of this prefix of the text
        std::string piece; // what the first piece is
    };
    const Row rows[] = {
        {"sentence end", "今天天气很好。我们去公园散步吧，好不好", "今天天气很好。我们去公园散", "今天天气很好。"},
        {"the last of several", "好。对。我们走吧", "好。对。我们走", "好。对。"},
        {"closing quote and blank go with it", "他说：“好。” 然后走了很远的路", "他说：“好。” 然后走", "他说：“好。” "},
        {"a run of marks stays whole", "真的吗？！好的好的", "真的吗？", "真的吗？"},
        {"line break", "第一行\n第二行很长很长", "第一行\n第二行", "第一行\n"},
        {"clause end when no sentence ends", "我们去公园，然后散步很久很久", "我们去公园，然后散步", "我们去公园，"},
        {"ASCII sentence", "It is late. We go home now", "It is late. We go ho", "It is late. "},
        {"a decimal point ends nothing", "Pi is 3.14 and e is 2.71 today", "Pi is 3.14 and e is 2.",
         "Pi is 3.14 and e is "},
        {"a time ends nothing", "我们在12:30见面", "我们在12:", "我们在"},
        {"not inside a word", "我去银行取钱", "我去银", "我去"},
        {"not inside a number", "共有1234567个", "共有12345", "共有"},
        {"a run of letters is cut when nothing else is left", "abcdefghij", "abcd", "abcd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.text.compare(0, row.limit.size(), row.limit), 0);
        const std::size_t cut = msc::textCut(row.text, msc::TextEncoding::Utf8, false, row.limit.size(), &reader());
        EXPECT_EQ(row.text.substr(0, cut), row.piece);
    }
    // Without a lexicon a word is no obstacle.
    EXPECT_EQ(msc::textCut(std::string("我去银行取钱"), msc::TextEncoding::Utf8, false, 9, nullptr), 9u);
}

TEST(TextCut, NeverInsideACharacterOfTheEncoding)
{
    struct Row {
        const char* name;
        const char* encoding;
        msc::TextEncoding textEncoding;
        std::string utf8;
        std::size_t maxBytes;
        std::size_t cut;
    };
    const Row rows[] = {
        // Without words or marks only character boundaries are left.
        {"GBK", "GBK", msc::TextEncoding::Gbk, "啊啊啊啊啊", 5, 4},
        {"GBK after ASCII", "GBK", msc::TextEncoding::Gbk, "a啊啊啊啊", 4, 3},
        {"GB18030 four bytes", "GB18030", msc::TextEncoding::Gb18030, "a\u20AC\U00020000\U00020000", 8, 7},
        {"BIG5", "BIG5", msc::TextEncoding::Big5, "啊啊啊啊", 7, 6},
        {"UTF-16 surrogate pair", "UTF-16LE", msc::TextEncoding::Utf16Le, "a\U00020000\U00020000", 7, 6},
        {"UTF-8", "UTF-8", msc::TextEncoding::Utf8, "啊啊啊啊", 8, 6},
        {"AUTO reading GBK", "GBK", msc::TextEncoding::Auto, "啊啊啊啊啊", 7, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = encode(row.utf8, row.encoding);
        EXPECT_EQ(msc::textCut(bytes, row.textEncoding, false, row.maxBytes, nullptr), row.cut);
    }
    // A byte that starts no character is one of its own, so the cut still moves on.
    EXPECT_EQ(msc::textCut(std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6), msc::TextEncoding::Gbk, false, 4, nullptr), 4u);
}

TEST(TextCut, NeverInsideMarkup)
{
    const std::string text = "你好<break time=\"1s\"/>世界很大很大";
    const std::size_t insideTag = std::string("你好<break ti").size();
    EXPECT_EQ(text.substr(0, msc::textCut(text, msc::TextEncoding::Utf8, true, insideTag, &reader())), "你好");
    const std::string reference = "你好&#20320;世界很大很大";
    EXPECT_EQ(reference.substr(0, msc::textCut(reference, msc::TextEncoding::Utf8, true, 10, &reader())), "你好");
}

} // namespace
