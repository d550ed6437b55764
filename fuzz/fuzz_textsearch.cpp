// The marker searches that read every service answer: TextBetween (both modes),
// TextBetweenLast, JsonFieldText, JsonNumberText, ReplaceText, decimalValue.
// Input: two markers as FuzzedDataProvider strings, then the answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "net/TextSearch.h"

namespace {

// The piece TextBetween must give: after the first left, up to the first right after it.
void checkBetween(const std::string& text, const std::string& left, const std::string& right, const std::string& found)
{
    const size_t at = text.find(left);
    if (at == std::string::npos)
        return check(found.empty());
    const size_t begin = at + left.size();
    if (right.empty())
        return check(found == text.substr(begin));
    const size_t end = text.find(right, begin);
    check(found == (end == std::string::npos ? std::string() : text.substr(begin, end - begin)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string left = in.ConsumeRandomLengthString(32);
    const std::string right = in.ConsumeRandomLengthString(32);
    const std::string text = in.ConsumeRemainingBytesAsString();

    checkBetween(text, left, right, TextBetween(text, left, right));
    checkBetween(text, "\"" + left + "\":\"", "\"", JsonFieldText(text, left));
    checkBetween(text, "\"" + left + "\":", ",", JsonNumberText(text, left));

    // The last right, not the first; never a piece from before the left.
    const std::string last = TextBetweenLast(text, left, right);
    if (!last.empty()) {
        const size_t begin = text.find(left) + left.size();
        check(text.compare(begin, last.size(), last) == 0);
        if (!right.empty())
            check(text.rfind(right) == begin + last.size());
    }

    // List mode: one entry per (possibly overlapping) occurrence of left, each a piece of the text
    // that holds no right; an empty marker leaves the list alone.
    std::vector<std::string> list{"stale"};
    check(TextBetween(text, left, right, TextBetweenMode::List, &list).empty());
    if (left.empty() || right.empty()) {
        check(list.size() == 1 && list[0] == "stale");
    } else {
        check(list.size() <= text.size());
        for (const std::string& entry : list) {
            check(entry.empty() || entry.size() + left.size() + right.size() <= text.size());
            check(entry.empty() || text.find(entry) != std::string::npos);
        }
    }

    check(ContainsText(text, left) == (!left.empty() && text.find(left) != std::string::npos));

    // Replacement output grows by at most (to - from) per non-overlapping occurrence.
    const std::string replaced = ReplaceText(text, left, right);
    if (left.empty()) {
        check(replaced == text);
    } else {
        const size_t occurrences = text.size() / left.size();
        check(replaced.size() <= text.size() + occurrences * right.size());
    }

    // A number read back from its own decimal text is the same number.
    const long long value = decimalValue(text);
    check(decimalValue(std::to_string(value)) == value);
    return 0;
}
