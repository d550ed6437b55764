#pragma once

#include <optional>
#include <string>

// What a feedback submission carries, all GBK, as read from the form.
struct FeedbackEntry {
    std::string nickname;
    std::string typeId;   // the selected type's value as decimal text
    std::string typeName; // the drop-down's current text
    std::string content;
    bool replyWanted = false;
    std::string mail; // the address box, whether or not a reply is wanted
    std::string captcha;
};

// The entry as it is checked and sent: boxes trimmed, "匿名" for an empty nickname, "无" as the mail
// when no reply is wanted.
FeedbackEntry normalizedFeedback(FeedbackEntry entry);

// The box a refusal sends the user back to.
enum class FeedbackField { Content, Mail, Captcha };

struct FeedbackRefusal {
    std::string message; // GBK
    FeedbackField field;
};

// The first reason not to send a normalised entry, checked in the form's order; lengths are GBK bytes.
std::optional<FeedbackRefusal> checkFeedback(const FeedbackEntry& entry);

// The question shown before sending, filled with the entry.
std::string feedbackConfirmationText(const FeedbackEntry& entry);

// The form body of the submit request: nickname, mail and content URL-encoded, the type id and
// the captcha as typed.
std::string feedbackSubmitBody(const FeedbackEntry& entry, int productNumber);

// What the user is told for the service's answer; empty for an answer that tells nothing.
std::string submitAnswerMessage(const std::string& answer);
