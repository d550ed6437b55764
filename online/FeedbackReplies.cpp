#include "online/FeedbackReplies.h"

#include "net/CodePages.h"
#include "net/TextSearch.h"
#include "net/UnixTime.h"
#include "net/UrlCoding.h"
#include "online/AnswerText.h"
#include "platform/TextCodec.h"

std::string repliesRequestBody(int productNumber, const std::string& address)
{
    return "soft=" + std::to_string(productNumber) + "&search=" + UrlEncode(address);
}

namespace {

// The text between each "{" and the next "}", in order; a "{" without a "}" after it gives an empty
// piece. A "{" whose piece would hold another "{" opens a nested object, which no record is: it gives
// no piece, so pieces never overlap and an answer of many "{" cannot multiply its size in memory.
std::vector<std::string> recordPieces(const std::string& list)
{
    std::vector<std::string> pieces;
    size_t end = 0;
    for (size_t at = list.find('{'); at != std::string::npos; at = list.find('{', at + 1)) {
        if (end != std::string::npos && end <= at)
            end = list.find('}', at + 1);
        if (end == std::string::npos)
            pieces.emplace_back();
        else if (list.find('{', at + 1) > end)
            pieces.push_back(list.substr(at + 1, end - at - 1));
    }
    return pieces;
}

} // namespace

std::optional<std::vector<FeedbackRecord>> parseFeedbackRecords(const std::string& answer)
{
    const std::string text = UnescapeUnicode(answerText(answer));
    const std::string list = TextBetweenLast(text, "\"data\":[", "]}");
    if (list.empty())
        return std::nullopt;
    const std::vector<std::string> pieces = recordPieces(list);
    std::vector<FeedbackRecord> records;
    records.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        records.push_back({JsonFieldText(piece, "name"), JsonFieldText(piece, "content"), JsonFieldText(piece, "mail"),
                           JsonFieldText(piece, "typeName"), JsonFieldText(piece, "status"),
                           JsonFieldText(piece, "time"), JsonFieldText(piece, "reply"),
                           JsonFieldText(piece, "reply_time")});
    }
    return records;
}

std::string replyTimeText(const std::string& replyTime)
{
    return DateTimeText(UnixTimeToDateTime(decimalValue(replyTime)));
}

std::string feedbackRecordText(const FeedbackRecord& record)
{
    const bool answered = record.status == "1";
    std::string text = answered
        ? gbk(
            "【昵称】：%昵称%\r\n【类型】：%类型%\r\n【内容】：%内容%\r\n【邮箱/QQ】：%邮箱%\r\n"
            "【反馈时间】：%反馈时间%\r\n【回复状态】：已答复\r\n【回复时间】：%回复时间%\r\n"
            "【回复内容】：%回复内容%\r\n")
        : gbk(
            "【昵称】：%昵称%\r\n【类型】：%类型%\r\n【内容】：%内容%\r\n【邮箱/QQ】：%邮箱%\r\n"
            "【反馈时间】：%反馈时间%\r\n"
            "【回复状态】：未答复，请于反馈24小时后等待管理员回复！\r\n");
    text = ReplaceText(text, gbk("%昵称%"), record.name);
    text = ReplaceText(text, gbk("%类型%"), record.typeName);
    text = ReplaceText(text, gbk("%内容%"), record.content);
    text = ReplaceText(text, gbk("%邮箱%"), record.mail);
    text = ReplaceText(text, gbk("%反馈时间%"), record.time);
    if (!answered)
        return text;
    text = ReplaceText(text, gbk("%回复时间%"), replyTimeText(record.replyTime));
    return ReplaceText(text, gbk("%回复内容%"), record.reply);
}

std::string feedbackRepliesReport(const std::string& answer)
{
    const std::optional<std::vector<FeedbackRecord>> records = parseFeedbackRecords(answer);
    if (!records)
        return gbk("未获取到你的反馈内容，请确认填写正确或提交过反馈！");
    std::string report;
    for (const FeedbackRecord& record : *records)
        report += feedbackRecordText(record) + "\r\n";
    return report;
}
