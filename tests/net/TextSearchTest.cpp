/*
 * Checks the text-search helpers against tables of rows: TextBetween in its single and list modes,
 * TextBetweenLast, ContainsText, the two JSON value readers, ReplaceText and decimalValue. Each
 * loop wraps its assertions in SCOPED_TRACE, so a failure names its row rather than only a loop
 * index. The GBK rows build their bytes with gbk(), so multi-byte text is searched as it would
 * arrive from a server in that code page. The list-mode tests reuse one vector across calls to
 * show when a call replaces, clears or leaves its contents.
 */
#include "net/TextSearch.h"

#include "platform/TextCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One row for a marker search: the name is used only for failure output. The JSON tests reuse this
// type with left as the key and right left empty.
struct BetweenCase {
    const char* name;
    std::string text;
    std::string left;
    std::string right;
    std::string expected;
};

// Found through argument-dependent lookup, so gtest prints only the row name for a failing
// parameter instead of dumping its strings byte by byte.
void PrintTo(const BetweenCase& row, std::ostream* os)
{
    *os << row.name;
}

class TextBetweenSingle : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenSingle, FindsTheFirstLeftThenTheFirstRightAfterIt)
{
    const BetweenCase& row = GetParam();
    // The second call spells out Single mode and a null list, so the two results agreeing checks
    // that these are the defaults.
    EXPECT_EQ(TextBetween(row.text, row.left, row.right), row.expected);
    EXPECT_EQ(TextBetween(row.text, row.left, row.right, TextBetweenMode::Single, nullptr), row.expected);
}

// Test names are generated from the row index, because gtest names may hold only letters, digits
// and underscores, and the row names have spaces. In the "<a>x<a>" row the right marker is
// searched from the end of the left one; searching from the left's start would match the left
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenSingle,
    ::testing::Values(BetweenCase{"right missing after left", "a=1; b=2", "b=", ";", ""},
                      BetweenCase{"right empty takes the rest", "a=1; b=2", "b=", "", "2"},
                      BetweenCase{"right before left does not count", "x;b=2", "b=", ";", ""},
                      BetweenCase{"first left wins", "b=1;b=2;", "b=", ";", "1"},
                      BetweenCase{"left missing", "a=1;", "b=", ";", ""},
                      BetweenCase{"left empty cuts before right", "abc;def;", "", ";", "abc"},
                      BetweenCase{"left empty and right missing", "abc", "", ";", ""},
                      BetweenCase{"both empty is the whole text", "abc", "", "", "abc"},
                      BetweenCase{"case-sensitive", "B=1;", "b=", ";", ""},
                      BetweenCase{"right searched after the left, not inside it", "<a>x<a>", "<a>", "<a>", "x"},
                      BetweenCase{"empty between", "ab", "a", "b", ""},
                      BetweenCase{"GBK text", gbk("名称：朗雀；版本：2"), gbk("名称："), gbk("；"), gbk("朗雀")}),
    [](const auto& row) { return "row" + std::to_string(row.index); });

// The list starts with a stale entry and ends holding only a and b, so list mode replaces the
// contents, and the return value stays empty.
TEST(TextBetweenList, FillsOneEntryPerLeftInOrder)
{
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(TextBetween("{a}{b}", "{", "}", TextBetweenMode::List, &list), "");
    EXPECT_THAT(list, ElementsAre("a", "b"));
}

// Unlike the case-sensitive single-mode row, list mode finds "<td>" whatever the case of either
// marker.
TEST(TextBetweenList, MarkersMatchWithoutRegardToCase)
{
    std::vector<std::string> list;
    TextBetween("<TD>1</td><td>2</TD><Td>3</tD>", "<td>", "</td>", TextBetweenMode::List, &list);
    EXPECT_THAT(list, ElementsAre("1", "2", "3"));
}

// In "aaab" the left "aa" occurs at offsets 0 and 1; the first occurrence yields "a" before the b,
// the second yields "". A left marker with no right marker after it still adds an empty entry.
TEST(TextBetweenList, OccurrencesOverlapAndMissingRightGivesEmptyEntry)
{
    std::vector<std::string> list;
    TextBetween("aaab", "aa", "b", TextBetweenMode::List, &list);
    EXPECT_THAT(list, ElementsAre("a", ""));

    // The same list is passed again; the first call's entries are gone, so each call starts from
    // an empty list.
    TextBetween("[x][y", "[", "]", TextBetweenMode::List, &list);
    EXPECT_THAT(list, ElementsAre("x", ""));
}

TEST(TextBetweenList, EmptyMarkerLeavesTheListAlone)
{
    // With either marker empty, list mode returns "" and leaves the list untouched, and a null
    // list pointer is accepted.
    std::vector<std::string> list{"kept"};
    EXPECT_EQ(TextBetween("{a}", "", "}", TextBetweenMode::List, &list), "");
    EXPECT_EQ(TextBetween("{a}", "{", "", TextBetweenMode::List, &list), "");
    EXPECT_THAT(list, ElementsAre("kept"));
    EXPECT_EQ(TextBetween("{a}", "{", "}", TextBetweenMode::List, nullptr), "");
}

TEST(TextBetweenList, NoOccurrenceEmptiesTheList)
{
    // Unlike an empty marker, a search that finds no left marker empties the list.
    std::vector<std::string> list{"stale"};
    TextBetween("abc", "{", "}", TextBetweenMode::List, &list);
    EXPECT_THAT(list, IsEmpty());
}

// The data array holds a nested "[]}" sequence, so the first "]}" cuts the value short, while
// TextBetweenLast takes everything up to the last "]}".
TEST(TextBetweenLast, CutsBeforeTheLastRight)
{
    const std::string answer = R"({"code":0,"data":[{"id":1,"tags":[]},{"id":2}]})";
    EXPECT_EQ(TextBetweenLast(answer, "\"data\":[", "]}"), R"({"id":1,"tags":[]},{"id":2})");
    EXPECT_EQ(TextBetween(answer, "\"data\":[", "]}"), R"({"id":1,"tags":[)");
}

TEST(TextBetweenLast, RightOnlyBeforeTheLeftOrMissingGivesEmpty)
{
    // A right marker found only before the left one gives "", and an empty right marker takes the
    // rest of the text.
    EXPECT_EQ(TextBetweenLast("]}x\"data\":[1,2", "\"data\":[", "]}"), "");
    EXPECT_EQ(TextBetweenLast("abc", "z", "c"), "");
    EXPECT_EQ(TextBetweenLast("a[1]b", "[", ""), "1]b");
}

// Start is a position where 1 and anything below it mean the beginning. In the "xxab" row, "ab"
// begins at position 3, so a start of 3 still finds it.
struct ContainsCase {
    const char* name;
    std::string text;
    std::string part;
    int start;
    bool caseInsensitive;
    bool expected;
};

TEST(ContainsText, Cases)
{
    const ContainsCase rows[] = {
        {"from the start", "Set-Cookie: a=1", "a=1", 0, false, true},
        {"position 1 is the start", "abc", "a", 1, false, true},
        {"start past the match", "abcabc", "a", 2, false, true},
        {"start past the only match", "abc", "a", 2, false, false},
        {"start exactly at the match", "xxab", "ab", 3, false, true},
        {"start beyond the end", "abc", "c", 9, false, false},
        {"negative start is the start", "abc", "a", -5, false, true},
        {"case-sensitive by default", "ErrNo", "errno", 0, false, false},
        {"case-insensitive on request", "ErrNo", "errno", 0, true, true},
        {"GBK part", gbk("请输入提取码："), gbk("提取码"), 0, false, true},
        {"empty part is never found", "abc", "", 0, false, false},
    };
    for (const ContainsCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ContainsText(row.text, row.part, row.start, row.caseInsensitive), row.expected);
    }
}

// The value runs from the opening quote after the key to the next quote, with no unescaping. So in
// x\"y the value stops at the backslash, and escapes such as \/ stay as written.
TEST(JsonFieldText, Cases)
{
    const BetweenCase rows[] = {
        {"plain string value", R"({"name":"x","id":"7"})", "name", "", "x"},
        {"escaped quote ends the value", R"({"name":"x\"y"})", "name", "", "x\\"},
        {"escapes stay raw", R"({"url":"a\/b\u0026c"})", "url", "", R"(a\/b\u0026c)"},
        {"space around the colon is not matched", R"({"name" : "x"})", "name", "", ""},
        {"number value is not matched", R"({"id":7,"name":"x"})", "id", "", ""},
        {"key must match whole, not its tail", R"({"file_id":"f","id":"i"})", "id", "", "i"},
        {"empty value", R"({"pwd":"","x":"1"})", "pwd", "", ""},
        {"missing key", R"({"a":"1"})", "b", "", ""},
        {"GBK value", gbk(R"({"title":"朗雀"})"), "title", "", gbk("朗雀")},
    };
    for (const BetweenCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JsonFieldText(row.text, row.left), row.expected);
    }
}

// The value is the raw text after the colon up to the next comma. So a string keeps its quotes,
// and a last member yields "" or, inside a nested object, runs on to a later comma.
TEST(JsonNumberText, Cases)
{
    const BetweenCase rows[] = {
        {"number up to the comma", R"({"uk":12345,"shareid":678})", "uk", "", "12345"},
        {"negative and decimal", R"({"v":-1.5e3,"w":0})", "v", "", "-1.5e3"},
        {"string value keeps its quotes", R"({"sign":"ab","t":1})", "sign", "", "\"ab\""},
        {"last member has no comma", R"({"a":1,"fs_id":99})", "fs_id", "", ""},
        {"last member borrows a later comma", R"({"o":{"n":1},"m":2})", "n", "", "1}"},
        {"missing key", R"({"a":1,})", "b", "", ""},
    };
    for (const BetweenCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(JsonNumberText(row.text, row.left), row.expected);
    }
}

// The search resumes after each inserted text, so a replacement that contains the searched text is
// not replaced again and the loop ends.
TEST(ReplaceText, Cases)
{
    struct Row {
        const char* name;
        std::string text, from, to, expected;
    };
    const Row rows[] = {
        {"every occurrence", "a%x%b%x%", "%x%", "1", "a1b1"},
        {"replacement not searched again", "%x%", "%x%", "%x%%x%", "%x%%x%"},
        {"longer and shorter", "aXbX", "X", "YYY", "aYYYbYYY"},
        {"missing", "abc", "z", "y", "abc"},
        {"empty from leaves the text", "abc", "", "y", "abc"},
        {"to empty removes", "a;b;", ";", "", "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReplaceText(row.text, row.from, row.to), row.expected);
    }
}

// Leading spaces and a sign are accepted, reading stops at the first non-digit, and text without
// digits gives 0. Values past the 64-bit range are clamped to its largest or smallest value.
TEST(DecimalValue, Cases)
{
    const std::pair<std::string, long long> rows[] = {
        {"1500000000", 1500000000LL},
        {"  42abc", 42},
        {"-7", -7},
        {"+3", 3},
        {"", 0},
        {"x1", 0},
        {"99999999999999999999", 9223372036854775807LL},
        {"-99999999999999999999", -9223372036854775807LL - 1},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decimalValue(text), expected);
    }
}

} // namespace
