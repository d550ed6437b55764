/*
 * Builds the request for the feedback a user sent and turns the service's answer into the text of
 * the reply box. parseFeedbackRecords decodes the answer, cuts out the data list and splits it
 * into record pieces with recordPieces. It reads each field through boundedField, which shares one
 * cut flag across all fields. feedbackRepliesReport then renders each record with
 * feedbackRecordText and adds a closing note when anything was left out.
 */
#include "online/FeedbackReplies.h"

#include "net/CodePages.h"
#include "net/TextSearch.h"
#include "net/UnixTime.h"
#include "net/UrlCoding.h"
#include "online/AnswerText.h"
#include "platform/TextCodec.h"

#include <algorithm>

std::string repliesRequestBody(int productNumber, const std::string& address)
{
    return "soft=" + std::to_string(productNumber) + "&search=" + UrlEncode(address);
}

namespace {

// The text between each "{" and the next "}", in order; a "{" without a "}" after it gives an empty
// piece. A "{" whose piece would hold another "{" opens a nested object, which no record is: it gives
// no piece, so pieces never overlap and an answer of many "{" cannot multiply its size in memory.
std::vector<std::string> recordPieces(const std::string& list, size_t most)
{
    std::vector<std::string> pieces;
    size_t end = 0;
    // Each "{" is visited once and end only moves forward, so the scan stays linear. For
    // "{a}{b{c}}" it yields "a", then nothing for the "{" at index 3, because another "{" comes
    // before its "}", then "c".
    for (size_t at = list.find('{'); at != std::string::npos && pieces.size() < most; at = list.find('{', at + 1)) {
        if (end != std::string::npos && end <= at)
            end = list.find('}', at + 1);
        // Once no "}" remains, end stays npos and every further "{" adds an empty piece until most
        // is reached.
        if (end == std::string::npos)
            pieces.emplace_back();
        else if (list.find('{', at + 1) > end)
            pieces.push_back(list.substr(at + 1, end - at - 1));
    }
    return pieces;
}

// The field's value, no longer than kMaxFeedbackFieldBytes: a longer one ends before the GBK character
// that would cross the bound.
std::string boundedField(const std::string& piece, const char* key, bool& cut)
{
    std::string value = JsonFieldText(piece, key);
    if (value.size() <= kMaxFeedbackFieldBytes)
        return value;
    size_t end = 0;
    while (end < value.size()) {
        // Bytes from 0x81 up start a two-byte GBK character, so a lead byte at offset 4095 ends
        // the value at 4095 bytes instead of splitting the character.
        const size_t width = static_cast<unsigned char>(value[end]) >= 0x81 ? 2 : 1;
        if (end + width > kMaxFeedbackFieldBytes)
            break;
        end += width;
    }
    value.resize(end);
    cut = true;
    return value;
}

} // namespace

std::optional<std::vector<FeedbackRecord>> parseFeedbackRecords(const std::string& answer, bool* cut)
{
    const std::string text = UnescapeUnicode(answerText(answer));
    const std::string list = TextBetweenLast(text, "\"data\":[", "]}");
    if (list.empty())
        return std::nullopt;
    // One more than shown, to know whether any was left out.
    std::vector<std::string> pieces = recordPieces(list, kMaxFeedbackRecords + 1);
    // True when recordPieces found more than the limit; boundedField below may also set it, since
    // it is passed by reference to every field.
    bool shortened = pieces.size() > kMaxFeedbackRecords;
    pieces.resize(std::min(pieces.size(), kMaxFeedbackRecords));
    std::vector<FeedbackRecord> records;
    records.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        // The fields follow the member order of FeedbackRecord, which this brace initialisation
        // depends on.
        records.push_back({boundedField(piece, "name", shortened), boundedField(piece, "content", shortened),
                           boundedField(piece, "mail", shortened), boundedField(piece, "typeName", shortened),
                           boundedField(piece, "status", shortened), boundedField(piece, "time", shortened),
                           boundedField(piece, "reply", shortened), boundedField(piece, "reply_time", shortened)});
    }
    if (cut != nullptr)
        *cut = shortened;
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
    // The unanswered template holds no reply placeholders, so its text is final here.
    if (!answered)
        return text;
    text = ReplaceText(text, gbk("%回复时间%"), replyTimeText(record.replyTime));
    return ReplaceText(text, gbk("%回复内容%"), record.reply);
}

std::string feedbackRepliesReport(const std::string& answer)
{
    bool cut = false;
    const std::optional<std::vector<FeedbackRecord>> records = parseFeedbackRecords(answer, &cut);
    if (!records)
        return gbk("未获取到你的反馈内容，请确认填写正确或提交过反馈！");
    std::string report;
    for (const FeedbackRecord& record : *records)
        report += feedbackRecordText(record) + "\r\n";
    if (cut)
        report += gbk("【提示】：答复过长，已截断（最多显示") + std::to_string(kMaxFeedbackRecords)
            + gbk("条，每项最多") + std::to_string(kMaxFeedbackFieldBytes) + gbk("字节）。\r\n");
    return report;
}
