// The feedback window's parsers of the maker's answers: the type list and the
// records answer with the report made from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "online/FeedbackReplies.h"
#include "online/FeedbackTypes.h"

namespace {

// The longest block a record's fields leave behind: its labels and a reply time.
constexpr size_t blockOverhead = 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // At most one type per ";"-separated entry, each name a piece of its entry.
    const auto types = parseFeedbackTypes(text);
    check(types.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), ';')) + 1);
    if (text.find("<html>") != std::string::npos)
        check(types.empty());
    for (const FeedbackType& type : types)
        check(type.name.find(';') == std::string::npos && type.name.find(':') == std::string::npos
              && text.find(type.name) != std::string::npos);

    // Records: one per "{" at most and never more than are shown, and since records never overlap, all of one field
    // together no longer than the answer (decoding only shrinks it). The report grows with the answer, not faster.
    const auto records = parseFeedbackRecords(text);
    size_t fields = 0;
    if (records) {
        check(records->size() <= static_cast<size_t>(std::count(text.begin(), text.end(), '{')));
        check(records->size() <= kMaxFeedbackRecords);
        for (const FeedbackRecord& record : *records) {
            for (const std::string* field : {&record.name, &record.content, &record.mail, &record.typeName,
                                             &record.status, &record.time, &record.reply, &record.replyTime}) {
                check(field->size() <= kMaxFeedbackFieldBytes);
                fields += field->size();
            }
        }
        check(fields <= 8 * size);
    }
    const std::string report = feedbackRepliesReport(text);
    // Empty only for a records list that holds no record.
    check(!report.empty() || (records && records->empty()));
    check(report.size() <= blockOverhead * (1 + (records ? records->size() : 0)) + fields);

    // Any reply time reads as a date and " hh:mm:ss"; far years only lengthen the year.
    const std::string when = replyTimeText(text);
    check(when.size() >= 16 && when.size() <= 40);
    const std::string clock = when.substr(when.size() - 9);
    for (size_t i = 0; i < clock.size(); ++i)
        check(i == 0 ? clock[i] == ' ' : i % 3 == 0 ? clock[i] == ':' : clock[i] >= '0' && clock[i] <= '9');
    check(clock.compare(1, 2, "24") < 0 && clock.compare(4, 2, "60") < 0 && clock.compare(7, 2, "60") < 0);
    return 0;
}
