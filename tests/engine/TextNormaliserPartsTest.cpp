// What the normaliser makes of numbers, dates, units and full-width forms
// under each number reading, before espeak-ng sees the text.
#include <gtest/gtest.h>

#include <string>

#include "TextNormaliser.h"

using msc::NumberReading;

namespace {

// Short names for the four readings used in the rows; rowName prints a reading as its integer
// value, so a failure shows the mode by number, not by these names.
constexpr NumberReading kValueFirst = NumberReading::ValueFirst;
constexpr NumberReading kValues = NumberReading::Values;
constexpr NumberReading kDigits = NumberReading::Digits;
constexpr NumberReading kDigitsFirst = NumberReading::DigitsFirst;

// One table row: the input, the reading it is normalised under, and the whole output that must
// come back, compared exactly, spaces included.
struct Reading {
    const char* text;
    NumberReading reading;
    const char* expected;
};

std::string rowName(const Reading& row)
{
    return std::string(row.text) + " rdn=" + std::to_string(static_cast<int>(row.reading));
}

// Compared as text, so that a failure shows the characters, not their bytes.
void checkRows(std::initializer_list<Reading> rows, msc::Script language, bool markup = false)
{
    for (const Reading& row : rows) {
        const std::string read = msc::normaliseText(row.text, language, row.reading, markup);
        // EXPECT rather than ASSERT, so every row runs and one failing test lists all its misread
        // rows; markup stays false unless a caller passes true.
        EXPECT_TRUE(read == row.expected)
            << rowName(row) << "\n  read:     " << read << "\n  expected: " << row.expected;
    }
}

void checkChinese(std::initializer_list<Reading> rows)
{
    // The Chinese tables all read as Han script with markup off; the Latin and markup tables call
    // checkRows themselves.
    checkRows(rows, msc::Script::Han);
}

TEST(TextNormaliser, ValuesWithZerosWhereChinesePutsThem)
{
    // A run of zeros inside a number is one 零 and trailing zeros are silent: 1005 gives 一千零五,
    // 100000 gives 十万. The 16 digits 1234567890123456 go in four-digit groups 1234|5678|9012|3456,
    // read 一千二百三十四万, 五千六百七十八亿, 九千零一十二万, 三千四百五十六. A 一 before a leading 十 is dropped, as in 十五 and
    // 十万, but kept inside a number, as in 二百一十.
    checkChinese({
        {"12345", kValueFirst, "一万二千三百四十五"},
        {"0", kValueFirst, "零"},
        {"10", kValueFirst, "十"},
        {"15", kValueFirst, "十五"},
        {"210", kValueFirst, "二百一十"},
        {"101", kValueFirst, "一百零一"},
        {"1005", kValueFirst, "一千零五"},
        {"1010", kValueFirst, "一千零一十"},
        {"10020", kValueFirst, "一万零二十"},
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
        {"第1-5章", kValueFirst, "第一到五章"},
        {"192.168.1.1", kValueFirst, "一九二点一六八点一点一"},
    });
}

TEST(TextNormaliser, TwoBeforeAMeasureWordIsLiang)
{
    // 2 becomes 两 before a measure word, a unit or 万, but stays 二 as an ordinal after 第, before 月,
    // 号 or ℃, alone, in a decimal, and under kDigits.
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
    // Each row runs under all four readings, so dates and times come out alike whichever reading
    // is asked for.
    for (const NumberReading reading : {kValueFirst, kValues, kDigits, kDigitsFirst}) {
        // Years go digit by digit while months, days, hours and minutes are values, and the dash
        // and slash forms gain 年月日. A minute of 30 is 半 and of 00 is 整, and 08:05 drops the hour's
        // zero but keeps the minute's as 零五.
        checkChinese({
            {"2026年12月12日", reading, "二零二六年十二月十二日"},
            {"2026年 1月", reading, "二零二六年 一月"},
            {"2026-12-12", reading, "二零二六年十二月十二日"},
            {"2026/1/5", reading, "二零二六年一月五日"},
            {"12月25号", reading, "十二月二十五号"},
            {"12:30", reading, "十二点半"},
            {"12:31", reading, "十二点三十一分"},
            {"08:05", reading, "八点零五分"},
            {"12:00", reading, "十二点整"},
            {"2:30", reading, "两点半"},
            {"23:59:05", reading, "二十三点五十九分零五秒"},
            {"10点30分", reading, "十点三十分"},
        });
    }
    // Not dates or times: a month 13 (a code, its groups apart), a ratio
    checkChinese({
        {"2026-13-01", kDigits, "二零二六 幺三 零幺"},
        {"25:61", kValueFirst, "二十五比六十一"},
    });
}

TEST(TextNormaliser, EachNumberReading)
{
    // Under kValueFirst, seven bare digits are spelled with 幺 while six are a value, 1234567
    // against 123456, and a following 元 makes 1234567 a value again. A leading zero keeps 007
    // digit by digit even under kValues. The 16-digit number in the first table is still a value
    // under kValues, so 17 digits is where spelling starts.
    checkChinese({
        // 0: values; years, codes and long digit strings digit by digit
        {"2026年", kValueFirst, "二零二六年"},
        {"10年", kValueFirst, "十年"},
        {"电话13800138000", kValueFirst, "电话幺三八零零幺三八零零零"},
        {"1234567", kValueFirst, "幺二三四五六七"},
        {"123456", kValueFirst, "十二万三千四百五十六"},
        {"1234567元", kValueFirst, "一百二十三万四千五百六十七元"},
        {"007", kValueFirst, "零零七"},
        {"区号0571", kValueFirst, "区号零五七幺"},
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
        {"房间1203", kDigitsFirst, "房间幺二零三"},
        // past ten thousand trillion a number is spelled in every mode
        {"12345678901234567", kValues, "一二三四五六七八九零一二三四五六七"},
    });
}

// One row per misreading a Chinese listener heard: ranges, fractions, sums,
// ratios, digit strings, 两 with currencies, decades, acronyms, pauses.
TEST(TextNormaliser, NumbersAndSignsAsAListenerHearsThem)
{
    // A dash between numbers is a range when a unit or measure word follows, 3-5天, a subtraction
    // when the numbers stand bare, 5-3, and a score after 比分. A range repeats 百分之 on both ends,
    // and a fraction puts its denominator first, 3/4 giving 四分之三. The word before a digit string
    // decides it: after 打 or 拨打, 110 and 120 are codes, after 速度 or 考了 they are values.
    checkChinese({
        // ranges with "-" or "~"
        {"3-5天", kValueFirst, "三到五天"},
        {"3~5天", kValueFirst, "三到五天"},
        {"第1-3名", kValueFirst, "第一到三名"},
        {"10:30-11:30", kValueFirst, "十点半到十一点半"},
        {"8:00-17:00", kValueFirst, "八点到十七点"},
        {"2-3个", kValueFirst, "两到三个"},
        {"10-20%", kValueFirst, "百分之十到百分之二十"},
        {"1日-5日", kValueFirst, "一日到五日"},
        {"2020-2025年", kValueFirst, "二零二零到二零二五年"},
        {"¥10-¥20", kValueFirst, "十元到二十元"},
        // fractions
        {"3/4", kValueFirst, "四分之三"},
        {"1/2杯", kValueFirst, "二分之一杯"},
        {"-3/4", kValueFirst, "负四分之三"},
        {"5/6月", kValueFirst, "五或六月"},
        // arithmetic
        {"1+1=2", kValueFirst, "一加一等于二"},
        {"1 + 1 = 2", kValueFirst, "一加一等于二"},
        {"5-3", kValueFirst, "五减三"},
        {"10-3-2=5", kValueFirst, "十减三减二等于五"},
        {"3×4", kValueFirst, "三乘四"},
        {"3*4", kValueFirst, "三乘四"},
        {"7×24小时", kValueFirst, "七乘二十四小时"},
        {"6/2=3", kValueFirst, "六除以二等于三"},
        {"6÷2", kValueFirst, "六除以二"},
        {"1920x1080", kValueFirst, "一千九百二十乘一千零八十"},
        {"3x4x5", kValueFirst, "三乘四乘五"},
        {"1+2=", kValueFirst, "一加二等于"},
        // ratios and scores; a time stays a time
        {"3:2", kValueFirst, "三比二"},
        {"比分3-2", kValueFirst, "比分三比二"},
        {"1:1000", kValueFirst, "一比一千"},
        {"16:9", kValueFirst, "十六比九"},
        {"12:30", kValueFirst, "十二点半"},
        {"时间:12:30", kValueFirst, "时间：十二点半"},
        // digit strings said digit by digit where their context says so, 1 as 幺
        {"客服电话10086", kValueFirst, "客服电话幺零零八六"},
        {"110", kValueFirst, "幺幺零"},
        {"拨打120", kValueFirst, "拨打幺二零"},
        {"遇到火灾打119，受伤了120急救", kValueFirst, "遇到火灾打幺幺九，受伤了幺二零急救"},
        {"速度120，跑了110圈", kValueFirst, "速度一百二十，跑了一百一十圈"},
        {"他考了110", kValueFirst, "他考了一百一十"},
        {"邮编100084", kValueFirst, "邮编幺零零零八四"},
        {"房间302", kValueFirst, "房间三零二"},
        {"1203号房间", kValueFirst, "幺二零三号房间"},
        {"G1234次列车", kValueFirst, "G幺二三四次列车"},
        {"1461次列车", kValueFirst, "幺四六幺次列车"},
        {"95后", kValueFirst, "九五后"},
        {"00后", kValueFirst, "零零后"},
        {"400-800-8888", kValueFirst, "四零零 八零零 八八八八"},
        {"010-12345678", kValueFirst, "零幺零 幺二三四五六七八"},
        {"电话：010-8888 8888", kValueFirst, "电话：零幺零 八八八八 八八八八"},
        {"手机138 0013 8000，12点到", kValueFirst, "手机幺三八 零零幺三 八零零零，十二点到"},
        {"3号楼2单元501", kValueFirst, "三号楼二单元五零幺"},
        {"手机13812345678", kValueFirst, "手机幺三八幺二三四五六七八"},
        {"+86 13800138000", kValueFirst, "加八六 幺三八零零幺三八零零零"},
        // 两 with currencies
        {"$2", kValueFirst, "两美元"},
        {"¥2", kValueFirst, "两元"},
        {"$2.5", kValueFirst, "二点五美元"},
        {"$2000", kValueFirst, "两千美元"},
        // decades
        {"1990s", kValueFirst, "一九九零年代"},
        {"1990's", kValueFirst, "一九九零年代"},
        {"90s", kValueFirst, "九十年代"},
        {"1990年代", kValues, "一九九零年代"},
        // acronyms spelled for the English voice
        {"我是VIP", kValueFirst, "我是V I P"},
        // pauses and questions
        {"你好,你好", kValueFirst, "你好，你好"},
        {"你好\n你好", kValueFirst, "你好。\n你好"},
        {"你好．你好", kValueFirst, "你好。你好"},
        {"你去北京?", kValueFirst, "你去北京？"},
    });
}

TEST(TextNormaliser, WhatADigitStringIsDecidesHowItIsSaid)
{
    // A count or unit after a digit string, or 第 or 共 before it, turns a code back into a value;
    // two dash-joined groups, 400-800, are a range, where three, 400-800-8888, are a phone number.
    checkChinese({
        // a unit, an ordinal or a count makes it a quantity again
        {"110元", kValueFirst, "一百一十元"},
        {"第110", kValueFirst, "第一百一十"},
        {"共120", kValueFirst, "共一百二十"},
        {"10号", kValueFirst, "十号"},
        {"3次", kValueFirst, "三次"},
        {"3室2厅", kValueFirst, "三室两厅"},
        {"3天2夜", kValueFirst, "三天两夜"},
        {"13800138000 12点", kValueFirst, "幺三八零零幺三八零零零 十二点"},
        {"400-800", kValueFirst, "四百到八百"},
        // years, decades and generations keep 一: they are said as years
        {"2011年", kValueFirst, "二零一一年"},
        {"10后", kValueFirst, "一零后"},
        {"1949-2019", kValueFirst, "一九四九到二零一九"},
        {"192.168.1.1", kValueFirst, "一九二点一六八点一点一"},
        {"3.14", kDigits, "三点一四"},
    });
    // Each mode: a service number stays one, except that 完全数值 takes a bare one as a value.
    for (const NumberReading reading : {kValueFirst, kValues, kDigits, kDigitsFirst}) {
        // These rows come out the same under every reading: codes, decades, fractions, ranges,
        // sums and ratios ignore it.
        checkChinese({
            {"客服电话10086", reading, "客服电话幺零零八六"},
            {"拨打110", reading, "拨打幺幺零"},
            {"400-800-8888", reading, "四零零 八零零 八八八八"},
            {"G1234次", reading, "G幺二三四次"},
            {"95后", reading, "九五后"},
            {"1990s", reading, "一九九零年代"},
            {"3/4", reading, "四分之三"},
            {"3-5天", reading, "三到五天"},
            {"1+1=2", reading, "一加一等于二"},
            {"3:2", reading, "三比二"},
        });
    }
    // The bare forms do follow the reading: 110 is a value only under kValues. Numbers around
    // signs follow it too, so kDigits gives 一零到二零天, yet 12/25 stays a fraction under kDigits, and
    // kValues reads 2020-2025年 as values where kValueFirst reads years.
    checkChinese({
        {"110", kValues, "一百一十"},
        {"110", kDigits, "幺幺零"},
        {"110", kDigitsFirst, "幺幺零"},
        {"13800138000", kDigits, "幺三八零零幺三八零零零"},
        {"13800138000", kDigitsFirst, "幺三八零零幺三八零零零"},
        // digit strings that are no code keep 一
        {"12345", kDigits, "一二三四五"},
        {"1000", kDigitsFirst, "一零零零"},
        // numbers around the signs follow the mode; fractions need values
        {"10-20天", kDigits, "一零到二零天"},
        {"12+13=25", kDigits, "一二加一三等于二五"},
        {"12+13=25", kDigitsFirst, "十二加十三等于二十五"},
        {"12/25", kDigits, "二十五分之十二"},
        {"2020-2025年", kValues, "两千零二十到两千零二十五年"},
    });
}

TEST(TextNormaliser, AsciiPunctuationInChinesePausesAsItsFullWidthForm)
{
    // ASCII marks widen only beside Chinese, not inside numbers: 1,000 is one value, but 1,2,3 has
    // no three-digit group and so is a list, 一，二，三. Before a line break a 。 is added after Chinese
    // or a closing bracket and replaces a trailing sign such as ~ or +; none is added at the end
    // of the text, after a pause mark or after Latin letters.
    checkChinese({
        {"你好,世界.再见!真的?好;注意:安全", kValueFirst, "你好，世界。再见！真的？好；注意：安全"},
        {"你好 , 世界 .", kValueFirst, "你好 ， 世界 。"},
        {",你好", kValueFirst, "，你好"},
        {"一共3个.", kValueFirst, "一共三个。"},
        {"1,2,3", kValueFirst, "一，二，三"},
        {"12:", kValueFirst, "十二："},
        {"等等...", kValueFirst, "等等……"},
        {"什么?!", kValueFirst, "什么？！"},
        // not inside numbers, file names or addresses
        {"3.14和1,000", kValueFirst, "三点一四和一千"},
        {"打开报告.docx", kValueFirst, "打开报告.docx"},
        {"你知道GPT吗?", kValueFirst, "你知道G P T吗？"},
        // a line break pauses unless a pause mark is there already
        {"标题\n正文", kValueFirst, "标题。\n正文"},
        {"标题\r\n正文", kValueFirst, "标题。\r\n正文"},
        {"你好。\n你好", kValueFirst, "你好。\n你好"},
        {"“你好。”\n你好", kValueFirst, "“你好。”\n你好"},
        {"（注）\n正文", kValueFirst, "（注）。\n正文"},
        {"你好\n\n你好", kValueFirst, "你好。\n\n你好"},
        {"你好\n", kValueFirst, "你好\n"},
        {"你好\n:", kValueFirst, "你好。\n："},
        {"你好\n  \n", kValueFirst, "你好\n  \n"},
        {"你好~\n好", kValueFirst, "你好。\n好"},
        {"你+\n好", kValueFirst, "你。\n好"},
        {"~\n你好", kValueFirst, "\n你好"},
        {"Hello\n你好", kValueFirst, "Hello\n你好"},
    });
}

TEST(TextNormaliser, SignsInChineseAreReadOrLeftOut)
{
    // A slash after a price is 每, between Chinese words 或, and with spaces around it is dropped,
    // leaving both spaces. A plus after a number is 多 and before one 正. Marks such as ~ * # @ and
    // a trailing = are dropped, & is 和, and a line of = becomes an empty line with a 。 before it.
    checkChinese({
        {"5元/斤", kValueFirst, "五元每斤"},
        {"50元/人/天", kValueFirst, "五十元每人每天"},
        {"10元/kg", kValueFirst, "十元每千克"},
        {"男/女", kValueFirst, "男或女"},
        {"首页 / 新闻", kValueFirst, "首页  新闻"},
        {"甲+乙=丙", kValueFirst, "甲加乙等于丙"},
        {"100+人", kValueFirst, "一百多人"},
        {"温度+5℃", kValueFirst, "温度正五摄氏度"},
        {"甲×乙", kValueFirst, "甲乘乙"},
        {"好的~", kValueFirst, "好的"},
        {"*注意*", kValueFirst, "注意"},
        {"#话题#", kValueFirst, "话题"},
        {"你&我", kValueFirst, "你和我"},
        {"@张三", kValueFirst, "张三"},
        {"分割线\n==========\n正文", kValueFirst, "分割线。\n\n正文"},
        {"你好=", kValueFirst, "你好"},
    });
}

TEST(TextNormaliser, ALoneWordOfCapitalsInChineseIsSpelled)
{
    // The rows spell NBA, ICU and PM but keep WIFI, HELLO and GOOD MORNING whole, leave mixed-case
    // words alone, and leave VIP alone when the text holds no Chinese at all.
    checkChinese({
        {"NBA和CBA", kValueFirst, "N B A和C B A"},
        {"PM2.5", kValueFirst, "P M二点五"},
        {"去ICU", kValueFirst, "去I C U"},
        // said as words, or not in Chinese, or not capitals
        {"连WIFI", kValueFirst, "连WIFI"},
        {"说GOOD MORNING", kValueFirst, "说GOOD MORNING"},
        {"用iPhone和Vip", kValueFirst, "用iPhone和Vip"},
        {"HELLO和LOVE", kValueFirst, "HELLO和LOVE"},
        {"VIP", kValueFirst, "VIP"},
    });
}

TEST(TextNormaliser, FullWidthFormsReadAsTheirAsciiForms)
{
    // Full-width digits, letters and signs are narrowed before the number rules run, so each row
    // reads as its ASCII twin does in the tables above.
    checkChinese({
        {"１２３４５", kValueFirst, "一万二千三百四十五"},
        {"３．１４", kValueFirst, "三点一四"},
        {"５０％", kValueFirst, "百分之五十"},
        {"－５℃", kValueFirst, "负五摄氏度"},
        {"１２：３０", kValueFirst, "十二点半"},
        {"ＡＢＣ", kValueFirst, "ABC"},
        {"１０ｋｍ", kValueFirst, "十公里"},
        // Chinese punctuation stays: espeak-ng pauses on it, not on its ASCII form
        {"你好，世界！", kValueFirst, "你好，世界！"},
    });
}

TEST(TextNormaliser, SsmlContentIsReadAlikeButMakesNoMarkup)
{
    // With markup on, full-width ＜, ＞ and ＆ keep their width, so content cannot turn into tags,
    // while ｂ and the digits are still narrowed, and an ASCII & stays & rather than 和. Without
    // markup the same ＜ｂ＞ becomes <b>.
    checkRows(
        {
            {"＜ｂ＞１＆２", kValueFirst, "＜b＞一＆二"},
            {"你&我,3-5天\n好", kValueFirst, "你&我，三到五天。\n好"},
        },
        msc::Script::Han, true);
    EXPECT_EQ(msc::normaliseText("＜ｂ＞", msc::Script::Han, kValueFirst, false), "<b>");
}

TEST(TextNormaliser, EnglishVoicesKeepTheirNumbers)
{
    // Latin script leaves numbers and marks as they are and only narrows full-width forms. kDigits
    // puts a space between digits, kDigitsFirst spells 0123 and 12345 but keeps 1234, and no 。 is
    // added at a line break.
    checkRows(
        {
            {"12345 and 3.14, 50%", kValueFirst, "12345 and 3.14, 50%"},
            {"１２ apples", kValues, "12 apples"},
            {"call 5550123 or 007", kDigits, "call 5 5 5 0 1 2 3 or 0 0 7"},
            {"1234 and 0123 and 12345", kDigitsFirst, "1234 and 0 1 2 3 and 1 2 3 4 5"},
            // what Chinese voices now read in Chinese stays English here
            {"3-5 days, 3/4, 1+1=2, 3:2, call 110.", kValueFirst, "3-5 days, 3/4, 1+1=2, 3:2, call 110."},
            {"a VIP room,at 10:30\nnext line", kValueFirst, "a VIP room,at 10:30\nnext line"},
            {"$2 in the 1990s", kValueFirst, "$2 in the 1990s"},
        },
        msc::Script::Latin);
}

TEST(TextNormaliser, SignsBesideLatinLettersStayForTheEnglishVoice)
{
    // Beside Latin letters, signs, units and URLs are left for the English voice, yet a colon
    // straight after Chinese still widens, as in 他说：Hello, while the marks inside the English keep
    // their ASCII form; a lone full-width minus narrows to -.
    checkChinese({
        {"", kValueFirst, ""},
        {"今天天气很好。", kValueFirst, "今天天气很好。"},
        {"a-b ~ c % ℃ ¥ km", kValueFirst, "a-b ~ c % ℃ ¥ km"},
        {"－", kValueFirst, "-"},
        {"他说:Hello, world. OK?", kValueFirst, "他说：Hello, world. OK?"},
        {"A/B测试和C++", kValueFirst, "A/B测试和C++"},
        {"网址www.example.com/a?b=c，邮箱zhang@qq.com", kValueFirst, "网址www.example.com/a?b=c，邮箱zhang@qq.com"},
        {"e.g. 例如", kValueFirst, "e.g. 例如"},
    });
}

} // namespace
