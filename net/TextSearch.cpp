/*
 * Provides substring helpers over byte strings: text between markers, containment, crude JSON
 * field extraction, replacement and clamped decimal parsing. findText is the shared search,
 * folding only ASCII letters through findNoCase when asked. ContainsText and TextBetween's List
 * mode search case-insensitively through it. The single-match TextBetween, TextBetweenLast and the
 * JSON helpers use plain case-sensitive std::string searches.
 */
#include "net/TextSearch.h"

#include "platform/AsciiText.h"

#include <limits>

namespace {

constexpr size_t notFound = std::string::npos;

// Byte search; only ASCII letters fold, since GBK trail bytes must match exactly.
size_t findText(const std::string& text, const std::string& part, size_t from, bool caseInsensitive)
{
    // Checked first so that an empty part is never reported at a position beyond the text.
    if (from > text.size())
        return notFound;
    if (!caseInsensitive)
        return text.find(part, from);
    if (part.empty())
        return from;
    const size_t at = findNoCase(std::string_view(text).substr(from), part);
    return at == notFound ? notFound : from + at;
}

void fillList(const std::string& text, const std::string& left, const std::string& right,
              std::vector<std::string>& list)
{
    list.clear();
    // Each search resumes one byte after the previous left. So "<a>1</a><a>2</a>" with "<a>" and
    // "</a>" gives "1" and "2", and overlapping lefts each add an entry.
    for (size_t at = findText(text, left, 0, true); at != notFound; at = findText(text, left, at + 1, true)) {
        const size_t begin = at + left.size();
        const size_t end = findText(text, right, begin, true);
        // A left with no right after it still adds an empty entry, keeping one entry per left.
        list.push_back(end == notFound ? std::string() : text.substr(begin, end - begin));
    }
}

// Where the text after the first left begins; notFound without one.
size_t afterFirst(const std::string& text, const std::string& left)
{
    const size_t at = text.find(left);
    return at == notFound ? notFound : at + left.size();
}

} // namespace

std::string TextBetween(const std::string& text, const std::string& left, const std::string& right,
                        TextBetweenMode mode, std::vector<std::string>* list)
{
    if (mode == TextBetweenMode::List) {
        // An empty marker or a null list leaves the list untouched. List mode always returns
        // empty.
        if (list != nullptr && !left.empty() && !right.empty())
            fillList(text, left, right, *list);
        return {};
    }
    const size_t begin = afterFirst(text, left);
    // An empty right yields everything after the first left: "k=v;x" with "=" and "" gives "v;x".
    if (begin == notFound || right.empty())
        return begin == notFound ? std::string() : text.substr(begin);
    const size_t end = text.find(right, begin);
    return end == notFound ? std::string() : text.substr(begin, end - begin);
}

std::string TextBetweenLast(const std::string& text, const std::string& left, const std::string& right)
{
    const size_t begin = afterFirst(text, left);
    if (begin == notFound || right.empty())
        return begin == notFound ? std::string() : text.substr(begin);
    // Right is taken at its last occurrence anywhere. "a(b(c)d)e" with "(" and ")" gives "b(c)d".
    // If that occurrence lies before the left's end, the result is empty.
    const size_t end = text.rfind(right);
    return end == notFound || end < begin ? std::string() : text.substr(begin, end - begin);
}

bool ContainsText(const std::string& text, const std::string& part, int start, bool caseInsensitive)
{
    // Like the search it stands for, an empty part is never found.
    if (part.empty())
        return false;
    // Start counts from 1: 0, 1 and negative values search from the first byte, and 3 searches
    // from index 2.
    const size_t from = start > 1 ? static_cast<size_t>(start - 1) : 0;
    return findText(text, part, from, caseInsensitive) != notFound;
}

std::string JsonFieldText(const std::string& text, const std::string& key)
{
    // Matches only a value written as "key":"text", with no space after the colon.
    return TextBetween(text, "\"" + key + "\":\"", "\"");
}

std::string JsonNumberText(const std::string& text, const std::string& key)
{
    // Takes the raw text up to the next comma: "n":12,"m" gives "12", and a number with no comma
    // after it gives empty.
    return TextBetween(text, "\"" + key + "\":", ",");
}

std::string ReplaceText(std::string text, const std::string& from, const std::string& to)
{
    replaceAll(text, from, to);
    return text;
}

long long decimalValue(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t\r\n");
    // Blank text is 0. Parsing stops at the first non-digit, so "12ab" gives 12 and "-" gives 0.
    if (at == std::string::npos)
        return 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';
    long long value = 0;
    constexpr long long limit = std::numeric_limits<long long>::max();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // value*10+digit passes max exactly when value exceeds (max-digit)/10. The result then
        // clamps to max, or to min for a minus sign.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<long long>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
