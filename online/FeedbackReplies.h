#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One feedback as the service keeps it; every field is the raw GBK text of its JSON string.
struct FeedbackRecord {
    std::string name;
    std::string content;
    std::string mail;
    std::string typeName;
    std::string status; // "1" answered, "0" not yet
    std::string time;   // when it was sent, shown as received
    std::string reply;
    std::string replyTime; // decimal seconds since 1970-01-01 00:00:00 UTC
};

// The form body that asks for the feedback sent from an address (spaces already removed).
std::string repliesRequestBody(int productNumber, const std::string& address);

// What a records answer yields at most: this many records, each field this many bytes. An answer
// from the service is not trusted to be of a size a window can show.
inline constexpr size_t kMaxFeedbackRecords = 100;
inline constexpr size_t kMaxFeedbackFieldBytes = 4096;

// The records of a records answer (UTF-8 bytes), after "\u" escapes and "&#x" entities are decoded;
// nullopt when the answer holds no "data" list. A record is the text from a "{" to the next "}"; a "{"
// followed by another "{" before that "}" gives no record (records hold no nested objects). Records
// past kMaxFeedbackRecords are left out and longer fields cut (at a character's end); cut, when
// given, tells whether anything was.
std::optional<std::vector<FeedbackRecord>> parseFeedbackRecords(const std::string& answer, bool* cut = nullptr);

// "2017-07-14 10:40:00": a reply time in China time, whatever the machine's time zone.
std::string replyTimeText(const std::string& replyTime);

// One record's block of the report, ended by "\r\n"; a status other than "1" reads as not yet answered.
std::string feedbackRecordText(const FeedbackRecord& record);

// What the reply box shows for a records answer: each record's block followed by "\r\n", or the
// not-found text when the answer holds no records (an empty or failed answer included). An answer
// that had to be cut ends with a line that says so.
std::string feedbackRepliesReport(const std::string& answer);
