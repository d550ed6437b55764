/*
 * Prepares a feedback form for sending, in the order the feedback window uses. normalizedFeedback
 * trims the boxes and fills defaults, and checkFeedback must then pass. feedbackConfirmationText
 * asks the user, feedbackSubmitBody builds the POST body, and submitAnswerMessage turns the
 * service's reply into a message.
 */
#include "online/FeedbackSubmission.h"

#include "net/TextSearch.h"
#include "net/UrlCoding.h"
#include "platform/AsciiText.h"
#include "platform/TextCodec.h"

FeedbackEntry normalizedFeedback(FeedbackEntry entry)
{
    entry.nickname = trimSpaces(entry.nickname);
    if (entry.nickname.empty())
        entry.nickname = gbk("匿名");
    entry.mail = entry.replyWanted ? trimSpaces(entry.mail) : gbk("无");
    entry.content = trimSpaces(entry.content);
    entry.captcha = trimSpaces(entry.captcha);
    return entry;
}

std::optional<FeedbackRefusal> checkFeedback(const FeedbackEntry& entry)
{
    // Ten bytes are five two-byte GBK characters, the count the message names.
    if (entry.content.size() < 10)
        return FeedbackRefusal{gbk("反馈内容请至少填写5个字！"), FeedbackField::Content};
    // An entry normalised without a reply carries "无" as its mail, so both mail checks apply only
    // when a reply is wanted.
    if (entry.replyWanted && entry.mail.empty())
        return FeedbackRefusal{gbk("请先填写邮箱内容，或取消接受反馈！"), FeedbackField::Mail};
    if (entry.replyWanted && entry.mail.size() < 5)
        return FeedbackRefusal{gbk("请至少填写5位反馈的邮箱/QQ！"), FeedbackField::Mail};
    if (entry.captcha.empty())
        return FeedbackRefusal{gbk("请先填写验证码内容，点击左侧显示！"), FeedbackField::Captcha};
    return std::nullopt;
}

std::string feedbackConfirmationText(const FeedbackEntry& entry)
{
    std::string text =
        gbk("请确认以下反馈信息：\r\n\r\n【昵称】：%昵称%\r\n【类型】：%类型%\r\n【内容】：%内容%\r\n"
            "【邮箱/QQ】：%邮箱%\r\n\r\n确定要反馈吗？");
    text = ReplaceText(text, gbk("%昵称%"), entry.nickname);
    text = ReplaceText(text, gbk("%类型%"), entry.typeName);
    text = ReplaceText(text, gbk("%内容%"), entry.content);
    return ReplaceText(text, gbk("%邮箱%"), entry.mail);
}

std::string feedbackSubmitBody(const FeedbackEntry& entry, int productNumber)
{
    return "name=" + UrlEncode(entry.nickname) + "&mail=" + UrlEncode(entry.mail) + "&type=" + entry.typeId
        + "&content=" + UrlEncode(entry.content) + "&verify=" + entry.captcha
        + "&soft=" + std::to_string(productNumber);
}

std::string submitAnswerMessage(const std::string& answer)
{
    // Only the exact texts "1", "-1" and "0" are recognised; any other answer, including one with
    // surrounding whitespace, gives an empty message.
    if (answer == "1")
        return gbk("提交成功，感谢反馈，可于24小时后查看回复！");
    if (answer == "-1")
        return gbk("验证码错误，请重新输入！");
    if (answer == "0")
        return gbk("反馈失败，请稍后重试！");
    return {};
}
