/*
 * Checks the text side of the feedback feature. parseFeedbackTypes splits an id:name answer into
 * an ordered list; feedbackRecordText renders one record with replyTimeText's China-time reply
 * time; parseFeedbackRecords and feedbackRepliesReport turn the records answer into records and a
 * report. Inputs are written in UTF-8 and turned into GBK with gbk(), and outputs are turned back
 * with utf8(), so the expectations read as plain Chinese text. The last test limits the time
 * taken, the record count, the field size and the report size for huge answers, and checks how a
 * long field is cut.
 */
#include "online/FeedbackReplies.h"
#include "online/FeedbackTypes.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct TypesRow {
    const char* name;
    const char* answer; // UTF-8 here, GBK when parsed
    std::vector<std::pair<int, std::string>> expected;
};

// Prints a parameter row in gtest output by its name alone.
void PrintTo(const TypesRow& row, std::ostream* out)
{
    *out << row.name;
}

class FeedbackTypesTable : public ::testing::TestWithParam<TypesRow> {};

TEST_P(FeedbackTypesTable, EntriesBecomeItemsInOrder)
{
    // The rows trace the split. Entries end at ';'. The id is read before the first ':' and the
    // name runs up to the next ':', so 3:a:b gives a. An id that is not a number gives 0, and
    // entries without ':' are dropped. The error page yields nothing even though it contains 1:建议.
    const std::vector<FeedbackType> types = parseFeedbackTypes(gbk(GetParam().answer));
    std::vector<std::pair<int, std::string>> got;
    for (const FeedbackType& type : types)
        got.emplace_back(type.id, utf8(type.name));
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, FeedbackTypesTable,
                         ::testing::Values(TypesRow{"BareEntrySkipped", "1:建议;2:问题;x", {{1, "建议"}, {2, "问题"}}},
                                           TypesRow{"SecondColonCuts", "3:a:b", {{3, "a"}}},
                                           TypesRow{"TrailingSeparator", "7:其他;", {{7, "其他"}}},
                                           TypesRow{"IdNotANumber", "abc:名", {{0, "名"}}}, TypesRow{"Empty", "", {}},
                                           TypesRow{"OnlyBareEntries", "x;y", {}},
                                           TypesRow{"ErrorPage", "<html><body>1:建议</body></html>", {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// Fields follow FeedbackRecord's aggregate order. The text fields are GBK and the reply time is
// Unix seconds written as text.
FeedbackRecord record(const std::string& status)
{
    return {gbk("张三"), gbk("声音太小"),       "12345@qq.com", gbk("建议"),
            status,      "2017-07-13 09:00:00", gbk("已调大"),  "1500000000"};
}

TEST(FeedbackRecordText, AnsweredAndNotYetAnsweredTemplates)
{
    const std::string answered =
        "【昵称】：张三\r\n【类型】：建议\r\n【内容】：声音太小\r\n【邮箱/QQ】：12345@qq.com\r\n"
        "【反馈时间】：2017-07-13 09:00:00\r\n【回复状态】：已答复\r\n"
        "【回复时间】：2017-07-14 10:40:00\r\n【回复内容】：已调大\r\n";
    const std::string waiting =
        "【昵称】：张三\r\n【类型】：建议\r\n【内容】：声音太小\r\n【邮箱/QQ】：12345@qq.com\r\n"
        "【反馈时间】：2017-07-13 09:00:00\r\n"
        "【回复状态】：未答复，请于反馈24小时后等待管理员回复！\r\n";
    // Only "1" counts as answered; an unknown status must not claim a reply.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"1", answered}, {"0", waiting}, {"2", waiting}, {"", waiting}, {"01", waiting}};
    // Every status other than exactly "1" takes the waiting template, which has no reply-time or
    // reply line; each line ends in CRLF.
    for (const auto& [status, expected] : rows) {
        SCOPED_TRACE("status '" + status + "'");
        EXPECT_EQ(utf8(feedbackRecordText(record(status))), expected);
    }
}

TEST(FeedbackRecordText, ReplyTimeIsChinaTimeAndGarbageIsTheEpoch)
{
    // Unix seconds are shown at UTC+8. Zero and empty text both give the epoch at UTC+8, and a
    // number too large for 64 bits still gives some text.
    EXPECT_EQ(replyTimeText("1500000000"), "2017-07-14 10:40:00");
    EXPECT_EQ(replyTimeText("0"), "1970-01-01 08:00:00");
    EXPECT_EQ(replyTimeText(""), "1970-01-01 08:00:00");
    EXPECT_FALSE(replyTimeText("99999999999999999999999").empty());
}

TEST(FeedbackRecords, EachBraceToTheNextCloseIsOneRecordAndNestedBracesGiveNone)
{
    struct Row {
        const char* name;
        std::string answer;
        std::vector<std::string> names;
        bool found = true;
    };
    // A record runs from a '{' to the next '}'. A piece that is not a valid object gives a record
    // with empty fields, and a '{' inside a record starts it again, so only the inner record
    // remains. An answer with no data list gives no value at all.
    const std::vector<Row> rows{
        {"flat", R"({"data":[{"name":"a"},{"name":"b"}]})", {"a", "b"}},
        {"unclosed brace is an empty record", R"({"data":[{"name":"a"},{"name":"b"]})", {"a", ""}},
        {"nested object gives only its inner record", R"({"data":[{"name":"a",{"name":"b"}}]})", {"b"}},
        {"no data list", R"({"code":0})", {}, false},
        // Overlapping pieces would hold 20 GB for this 200 kB answer.
        {"many opening braces", R"({"data":[)" + std::string(200000, '{') + R"("name":"z"}]})", {"z"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto records = parseFeedbackRecords(row.answer);
        ASSERT_EQ(records.has_value(), row.found);
        if (!records)
            continue;
        std::vector<std::string> names;
        for (const FeedbackRecord& record : *records)
            names.push_back(record.name);
        EXPECT_EQ(names, row.names);
    }
}

// A records answer is bounded in what it yields, whatever the service sends: a megabyte of "{" once
// froze the window for over a minute and took gigabytes. A cut answer says so at its end.
TEST(FeedbackRepliesReport, HugeAnswersAreCutToABoundedReportThatSaysSo)
{
    const std::string notice = "【提示】：答复过长，已截断（最多显示100条，每项最多4096字节）。\r\n";
    // Builds a records answer with count flat records named n0, n1 and so on, each holding the
    // given content and status 0, and leaves a comma after the last one.
    const auto records = [](size_t count, const std::string& content) {
        std::string answer = R"({"data":[)";
        for (size_t i = 0; i < count; ++i)
            answer += R"({"name":"n)" + std::to_string(i) + R"(","content":")" + content + R"(","status":"0"},)";
        return answer + "]}";
    };
    struct Row {
        const char* name;
        std::string answer;
        size_t records;
        bool cut;
    };
    // Limits traced: at most 100 records and at most 4096 bytes a field. 150 records or a
    // 5000-byte field set the cut flag; exactly 100 records does not. A megabyte of braces also
    // ends at 100 records and is cut.
    const Row rows[] = {
        {"a megabyte of opening braces", R"({"data":[)" + std::string(1 << 20, '{') + "]}", 100, true},
        {"more records than are shown", records(150, "hello"), 100, true},
        {"as many records as are shown", records(100, "hello"), 100, false},
        {"a field longer than is shown", records(1, std::string(5000, 'x')), 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto started = std::chrono::steady_clock::now();
        bool cut = false;
        const auto parsed = parseFeedbackRecords(row.answer, &cut);
        const std::string report = utf8(feedbackRepliesReport(row.answer));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->size(), row.records);
        EXPECT_EQ(cut, row.cut);
        // The report stays under 100 records of 512 bytes plus eight 4096-byte fields each.
        EXPECT_LT(report.size(), 100u * (512 + 8 * 4096));
        // The cut notice ends the report exactly when the parser reported a cut.
        EXPECT_EQ(report.size() >= notice.size()
                      && report.compare(report.size() - notice.size(), notice.size(), notice) == 0,
                  row.cut);
    }

    // A long field ends at a whole character: after 3001 single bytes, two-byte characters fill 4095 bytes.
    std::string characters;
    for (int i = 0; i < 1000; ++i)
        characters += "中";
    bool cut = false;
    // Trace: 3001 ASCII bytes plus 547 two-byte GBK characters make 4095 bytes. A 548th character
    // would bring the total to 4097, over the limit, so the field stops one byte short instead of
    // splitting a character.
    const auto parsed =
        parseFeedbackRecords(R"({"data":[{"content":")" + std::string(3001, 'a') + characters + R"("}]})", &cut);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_TRUE(cut);
    EXPECT_EQ(parsed->front().content.size(), 4095u);
    EXPECT_EQ(parsed->front().content.substr(4093), gbk("中"));
}

} // namespace
