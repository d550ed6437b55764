/*
 * Tests convert, which re-encodes bytes between named encodings under a rule for malformed input
 * and characters the target cannot hold. It also tests the widget converters toQString,
 * fromQString, utf8 and gbk. Under Replace, rows expect '?' in GBK output and U+FFFD in UTF-8 or
 * UTF-16 output; under Fail they expect an empty optional.
 */
#include "platform/TextCodec.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Convert, EachRuleForBadBytesAndMissingCharacters)
{
    struct Row {
        const char* name;
        std::string bytes;
        Encoding from;
        Encoding to;
        Unmappable rule;
        std::optional<std::string> expected;
    };
    // U+FFFD in UTF-16LE, low byte first.
    const std::string utf16Replacement("\xFD\xFF", 2);
    const Row rows[] = {
        {"GBK to UTF-8", gbk("中文a"), Encoding::Gbk, Encoding::Utf8, Unmappable::Fail, "中文a"},
        {"NUL is a character", std::string("a\0b", 3), Encoding::Utf8, Encoding::Gbk, Unmappable::Fail,
         std::string("a\0b", 3)},
        {"GBK euro and GB18030 form", "\x80\x94\x39\xFC\x36", Encoding::Gbk, Encoding::Utf8, Unmappable::Fail,
         "€\xF0\x9F\x98\x80"},
        {"missing in GBK, replaced", "a😀b", Encoding::Utf8, Encoding::Gbk, Unmappable::Replace, "a?b"},
        {"missing in GBK, failed", "a😀b", Encoding::Utf8, Encoding::Gbk, Unmappable::Fail, std::nullopt},
        {"GB18030 holds it", "😀", Encoding::Utf8, Encoding::Gb18030, Unmappable::Fail, "\x94\x39\xFC\x36"},
        {"bad UTF-8 into GBK", "a\xFF\xE4\xB8z", Encoding::Utf8, Encoding::Gbk, Unmappable::Replace, "a??z"},
        {"bad UTF-8, failed", "a\xFF", Encoding::Utf8, Encoding::Gbk, Unmappable::Fail, std::nullopt},
        {"bad GBK into UTF-8", "a\xFF\xD6", Encoding::Gbk, Encoding::Utf8, Unmappable::Replace,
         "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"bad UTF-8 into UTF-16", "\xC0z", Encoding::Utf8, Encoding::Utf16Le, Unmappable::Replace,
         utf16Replacement + std::string("z\0", 2)},
        {"lone surrogate and odd byte",
         std::string("\x00\xD8"
                     "a\0"
                     "b",
                     5),
         Encoding::Utf16Le, Encoding::Utf8, Unmappable::Replace,
         "\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"},
        {"empty", "", Encoding::Big5, Encoding::Utf8, Unmappable::Fail, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing optionals, so a Fail row passes only when convert returns no value at all.
        EXPECT_EQ(convert(row.bytes, row.from, row.to, row.rule), row.expected);
    }
}

TEST(WidgetConverters, RoundTripAndStandIns)
{
    const QString text = QStringLiteral("朗雀 café 5€");
    // Text survives the trip out of and back into a QString.
    EXPECT_EQ(toQString(fromQString(text)), text);
    // The middle character has no GBK form here and becomes one '?', while its neighbours keep
    // their GBK bytes.
    EXPECT_EQ(fromQString(QStringLiteral("ア・イ")), gbk("ア") + "?" + gbk("イ"));
    EXPECT_EQ(utf8("a\xFF"
                   "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf8(std::string("a\0b", 3)), std::string("a\0b", 3)) << "widget texts are not cut at NUL";
    EXPECT_EQ(gbk("a\xE4\xB8"), "a?") << "a cut sequence costs one stand-in";
}

} // namespace
