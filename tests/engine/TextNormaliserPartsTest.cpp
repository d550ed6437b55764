// What the normaliser makes of numbers, dates, units and full-width forms
// under each number reading, before espeak-ng sees the text.
#include <gtest/gtest.h>

#include <string>

#include "TextNormaliser.h"

using msc::NumberReading;

namespace {

constexpr NumberReading kValueFirst = NumberReading::ValueFirst;
constexpr NumberReading kValues = NumberReading::Values;
constexpr NumberReading kDigits = NumberReading::Digits;
constexpr NumberReading kDigitsFirst = NumberReading::DigitsFirst;

struct Reading {
    const char* text;
    NumberReading reading;
    const char* expected;
};

std::string rowName(const Reading& row)
{
    return std::string(row.text) + " rdn=" + std::to_string(static_cast<int>(row.reading));
}

void checkChinese(std::initializer_list<Reading> rows)
{
    for (const Reading& row : rows) {
        SCOPED_TRACE(rowName(row));
        EXPECT_EQ(msc::normaliseText(row.text, msc::Script::Han, row.reading), row.expected);
    }
}

TEST(TextNormaliser, ValuesWithZerosWhereChinesePutsThem)
{
    checkChinese({
        {"12345", kValueFirst, "一万二千三百四十五"},
        {"0", kValueFirst, "零"},
        {"10", kValueFirst, "十"},
        {"15", kValueFirst, "十五"},
        {"110", kValueFirst, "一百一十"},
        {"101", kValueFirst, "一百零一"},
        {"1005", kValueFirst, "一千零五"},
        {"1010", kValueFirst, "一千零一十"},
        {"10010", kValueFirst, "一万零一十"},
        {"20300", kValueFirst, "两万零三百"},
        {"100000", kValueFirst, "十万"},
        {"1000001", kValues, "一百万零一"},
        {"100010000", kValues, "一亿零一万"},
        {"1000000001", kValues, "十亿零一"},
        {"1000000000000", kValues, "一万亿"},
        {"1234567890123456", kValues, "一千二百三十四万五千六百七十八亿九千零一十二万三千四百五十六"},
        // 2 leading a thousand or more is 两, elsewhere 二
        {"2000", kValueFirst, "两千"},
        {"22000", kValueFirst, "两万二千"},
        {"200", kValueFirst, "二百"},
        {"12", kValueFirst, "十二"},
        {"1,234,567", kValueFirst, "一百二十三万四千五百六十七"},
    });
}

TEST(TextNormaliser, DecimalsPercentagesSignsAndUnits)
{
    checkChinese({
        {"3.14", kValueFirst, "三点一四"},
        {"0.5", kValueFirst, "零点五"},
        {"12.05", kValueFirst, "十二点零五"},
        {"50%", kValueFirst, "百分之五十"},
        {"增长12.5%", kValueFirst, "增长百分之十二点五"},
        {"3‰", kValueFirst, "千分之三"},
        {"-5℃", kValueFirst, "负五摄氏度"},
        {"气温−12°C到3°C", kValueFirst, "气温负十二摄氏度到三摄氏度"},
        {"-5%", kValueFirst, "负百分之五"},
        {"5~10", kValueFirst, "五到十"},
        {"20～30℃", kValueFirst, "二十到三十摄氏度"},
        {"10km", kValueFirst, "十公里"},
        {"60 km/h", kValueFirst, "六十公里每小时"},
        {"5kg和300g", kValueFirst, "五千克和三百克"},
        {"15cm 8mm", kValueFirst, "十五厘米 八毫米"},
        {"500ml", kValueFirst, "五百毫升"},
        {"100平方", kValueFirst, "一百平方"},
        {"80m²", kValueFirst, "八十平方米"},
        {"512MB和64kb", kValueFirst, "五百一十二兆字节和六十四千字节"},
        {"¥100", kValueFirst, "一百元"},
        {"￥12.5", kValueFirst, "十二点五元"},
        {"$30", kValueFirst, "三十美元"},
        {"100元", kValueFirst, "一百元"},
        {"30°", kValueFirst, "三十度"},
        // letters that are no unit stay letters
        {"5G网络", kValueFirst, "五G网络"},
        {"iPhone 15 Pro", kValueFirst, "iPhone 十五 Pro"},
        {"3 seconds", kValueFirst, "三 seconds"},
        // a dash between words or numbers is no minus
        {"COVID-19", kValueFirst, "COVID-十九"},
        {"第1-5章", kValueFirst, "第一-五章"},
        {"192.168.1.1", kValueFirst, "一九二点一六八点一点一"},
    });
}

TEST(TextNormaliser, TwoBeforeAMeasureWordIsLiang)
{
    checkChinese({
        {"2个", kValueFirst, "两个"},
        {"2人", kValueFirst, "两人"},
        {"2km", kValueFirst, "两公里"},
        {"2点", kValueFirst, "两点"},
        {"2万", kValueFirst, "两万"},
        {"第2个", kValueFirst, "第二个"}, // an ordinal
        {"2月", kValueFirst, "二月"},
        {"2号", kValueFirst, "二号"},
        {"2℃", kValueFirst, "二摄氏度"},
        {"2", kValueFirst, "二"},
        {"2.5个", kValueFirst, "二点五个"},
        {"2个", kDigits, "二个"},
    });
}

TEST(TextNormaliser, DatesAndTimesAsANewsReaderSaysThem)
{
    for (const NumberReading reading : {kValueFirst, kValues, kDigits, kDigitsFirst}) {
        checkChinese({
            {"2026年12月12日", reading, "二零二六年十二月十二日"},
            {"2026年 1月", reading, "二零二六年 一月"},
            {"2026-12-12", reading, "二零二六年十二月十二日"},
            {"2026/1/5", reading, "二零二六年一月五日"},
            {"12月25号", reading, "十二月二十五号"},
            {"12:30", reading, "十二点三十分"},
            {"08:05", reading, "八点零五分"},
            {"12:00", reading, "十二点整"},
            {"2:30", reading, "两点三十分"},
            {"23:59:05", reading, "二十三点五十九分零五秒"},
            {"10点30分", reading, "十点三十分"},
        });
    }
    // Not dates or times: a month 13, a score, a four-part dotted code
    checkChinese({
        {"2026-13-01", kDigits, "二零二六-一三-零一"},
        {"比分3:2", kValueFirst, "比分三:二"},
        {"25:61", kValueFirst, "二十五:六十一"},
    });
}

TEST(TextNormaliser, EachNumberReading)
{
    checkChinese({
        // 0: values; years, codes and long digit strings digit by digit
        {"2026年", kValueFirst, "二零二六年"},
        {"10年", kValueFirst, "十年"},
        {"电话13800138000", kValueFirst, "电话一三八零零一三八零零零"},
        {"1234567", kValueFirst, "一二三四五六七"},
        {"123456", kValueFirst, "十二万三千四百五十六"},
        {"1234567元", kValueFirst, "一百二十三万四千五百六十七元"},
        {"007", kValueFirst, "零零七"},
        {"区号0571", kValueFirst, "区号零五七一"},
        // 1: everything a value
        {"2026年", kValues, "两千零二十六年"},
        {"13800138000", kValues, "一百三十八亿零一十三万八千"},
        {"007", kValues, "零零七"},
        {"3.14", kValues, "三点一四"},
        // 2: every digit on its own
        {"12345", kDigits, "一二三四五"},
        {"1,234", kDigits, "一二三四"},
        {"3.14", kDigits, "三点一四"},
        {"50%", kDigits, "百分之五零"},
        {"-15℃", kDigits, "负一五摄氏度"},
        {"100个", kDigits, "一零零个"},
        // 3: digit by digit unless a unit or measure word follows
        {"1000", kDigitsFirst, "一零零零"},
        {"1000个", kDigitsFirst, "一千个"},
        {"35人", kDigitsFirst, "三十五人"},
        {"12元", kDigitsFirst, "十二元"},
        {"50%", kDigitsFirst, "百分之五十"},
        {"25℃", kDigitsFirst, "二十五摄氏度"},
        {"20~30℃", kDigitsFirst, "二十到三十摄氏度"},
        {"第12", kDigitsFirst, "第十二"},
        {"2026年", kDigitsFirst, "二零二六年"},
        {"房间1203", kDigitsFirst, "房间一二零三"},
        // past ten thousand trillion a number is spelled in every mode
        {"12345678901234567", kValues, "一二三四五六七八九零一二三四五六七"},
    });
}

TEST(TextNormaliser, FullWidthFormsReadAsTheirAsciiForms)
{
    checkChinese({
        {"１２３４５", kValueFirst, "一万二千三百四十五"},
        {"３．１４", kValueFirst, "三点一四"},
        {"５０％", kValueFirst, "百分之五十"},
        {"－５℃", kValueFirst, "负五摄氏度"},
        {"１２：３０", kValueFirst, "十二点三十分"},
        {"ＡＢＣ", kValueFirst, "ABC"},
        {"１０ｋｍ", kValueFirst, "十公里"},
        // Chinese punctuation stays: espeak-ng pauses on it, not on its ASCII form
        {"你好，世界！", kValueFirst, "你好，世界！"},
    });
}

TEST(TextNormaliser, MarkupSignsStayFullWidthInsideSsml)
{
    EXPECT_EQ(msc::normaliseText("＜ｂ＞１＆２", msc::Script::Han, kValueFirst, true), "＜b＞一＆二");
    EXPECT_EQ(msc::normaliseText("＜ｂ＞", msc::Script::Han, kValueFirst, false), "<b>");
}

TEST(TextNormaliser, EnglishVoicesKeepTheirNumbers)
{
    const Reading rows[] = {
        {"12345 and 3.14, 50%", kValueFirst, "12345 and 3.14, 50%"},
        {"１２ apples", kValues, "12 apples"},
        {"call 5550123 or 007", kDigits, "call 5 5 5 0 1 2 3 or 0 0 7"},
        {"1234 and 0123 and 12345", kDigitsFirst, "1234 and 0 1 2 3 and 1 2 3 4 5"},
    };
    for (const Reading& row : rows) {
        SCOPED_TRACE(rowName(row));
        EXPECT_EQ(msc::normaliseText(row.text, msc::Script::Latin, row.reading), row.expected);
    }
}

TEST(TextNormaliser, SignsWithoutANumberStayAsTheyAre)
{
    checkChinese({
        {"", kValueFirst, ""},
        {"今天天气很好。", kValueFirst, "今天天气很好。"},
        {"a-b ~ c % ℃ ¥ km", kValueFirst, "a-b ~ c % ℃ ¥ km"},
        {"－", kValueFirst, "-"},
        {"12:", kValueFirst, "十二:"},
        {":30", kValueFirst, ":三十"},
        {"3.", kValueFirst, "三."},
        {"~5", kValueFirst, "~五"},
    });
}

} // namespace
