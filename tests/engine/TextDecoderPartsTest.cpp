// AUTO text: which reading the decoder picks when the bytes fit both GB18030
// and UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "TextDecoder.h"
#include "msc.h"

namespace {

TEST(TextDecoder, AutoPrefersGbkUnlessTheBytesReadBetterAsUtf8)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string expected; // UTF-8
    };
    const Row rows[] = {
        // GBK that is valid UTF-8 too: "\u022B" and "\u022B\u02F5" as UTF-8.
        {"GBK 全", "\xC8\xAB", "全"},
        {"GBK 全说", "\xC8\xAB\xCB\xB5", "全说"},
        {"GBK 全说 with ASCII", "ok \xC8\xAB\xCB\xB5 1", "ok 全说 1"},
        // GBK that is not UTF-8.
        {"GBK 今天天气", "\xBD\xF1\xCC\xEC\xCC\xEC\xC6\xF8", "今天天气"},
        // UTF-8 Chinese that GB18030 also takes: it reads as kana and private-use characters there.
        {"UTF-8 你好", "你好", "你好"},
        {"UTF-8 中文", "中文", "中文"},
        // UTF-8 Chinese that is not GB18030.
        {"UTF-8 sentence", "今天天气很好，你好世界。", "今天天气很好，你好世界。"},
        // A byte order mark says UTF-8 whatever follows.
        {"UTF-8 BOM", "\xEF\xBB\xBF\xC8\xAB", "\xC8\xAB"},
        {"ASCII", "Hello 123", "Hello 123"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        ASSERT_EQ(msc::decodeText(row.bytes, msc::TextEncoding::Auto, out), MSC_OK);
        EXPECT_EQ(out, row.expected);
    }
    std::string out;
    EXPECT_EQ(msc::decodeText("\xC8", msc::TextEncoding::Auto, out), MSC_ERROR_TEXT_ENCODING);
    // UTF8 keeps its strict reading.
    ASSERT_EQ(msc::decodeText("\xC8\xAB", msc::TextEncoding::Utf8, out), MSC_OK);
    EXPECT_EQ(out, "\u022B");
}

} // namespace
