/*
 * Holds the tables that make a number a quantity, with the Chinese reading of each, and the
 * lookups over them. isMeasureWord and takesLiang test one character against a word list.
 * currencyAt matches a sign at a position. unitAt skips spaces, then tries the sign units before
 * the Latin symbols, and the first entry that matches wins, so the order within each table decides
 * which form is read.
 */
#include "Units.h"

#include <array>

namespace msc {

namespace {

constexpr TextView kMeasureWords =
    U"个人元块角毛分岁年月日天号次本只条张件位名家台辆米斤克吨层楼页章节班倍度秒周里升杯瓶碗双对套种项场部篇首句"
    U"段座间所幅棵朵头匹口份批轮届期万亿千百点时小公毫厘亩顿把支颗粒封架艘门道股群排列行户员票课集代栋幢盒箱包袋"
    U"桶寸尺丈码英海平立摄华美欧港赫瓦伏字兆吉帧室厅卫夜晚";
// 月, 日, 号 and 楼 are in kMeasureWords but not here, so 2 before them stays 二 (二月, 二号, 二楼).
constexpr TextView kPairWords =
    U"个人元块角毛分岁年天次本只条张件位名家台辆米斤克吨倍周杯瓶碗双对套种项场部篇首句段座间所幅棵朵头匹口份"
    U"批轮届把支颗粒封架艘门道股群排户盒箱包袋桶小公千万亿点秒升毫厘顿栋幢英海平立字美欧韩室厅卫夜晚";

// Longer forms first.
constexpr std::array<Unit, 44> kLatinUnits{{
    {U"km/h", U"公里每小时"}, {U"m/s", U"米每秒"}, {U"kWh", U"千瓦时"}, {U"mAh", U"毫安时"}, {U"km²", U"平方公里"},
    {U"km2", U"平方公里"},    {U"m²", U"平方米"},  {U"m2", U"平方米"},  {U"m³", U"立方米"},  {U"m3", U"立方米"},
    {U"cm", U"厘米"},         {U"mm", U"毫米"},    {U"dm", U"分米"},    {U"km", U"公里"},    {U"KM", U"公里"},
    {U"Km", U"公里"},         {U"m", U"米"},       {U"kg", U"千克"},    {U"KG", U"千克"},    {U"Kg", U"千克"},
    {U"mg", U"毫克"},         {U"g", U"克"},       {U"t", U"吨"},       {U"ml", U"毫升"},    {U"mL", U"毫升"},
    {U"ML", U"毫升"},         {U"L", U"升"},       {U"min", U"分钟"},   {U"ms", U"毫秒"},    {U"s", U"秒"},
    {U"h", U"小时"},          {U"kb", U"千字节"},  {U"KB", U"千字节"},  {U"kB", U"千字节"},  {U"mb", U"兆字节"},
    {U"MB", U"兆字节"},       {U"gb", U"吉字节"},  {U"GB", U"吉字节"},  {U"TB", U"太字节"},  {U"Hz", U"赫兹"},
    {U"kHz", U"千赫兹"},      {U"MHz", U"兆赫兹"}, {U"GHz", U"吉赫兹"}, {U"kW", U"千瓦"},
}};

// °C and °F come before the bare ° so that 30°C reads 摄氏度 rather than 度 followed by a stray C.
constexpr std::array<Unit, 13> kSignUnits{{
    {U"°C", U"摄氏度"},
    {U"°F", U"华氏度"},
    {U"℃", U"摄氏度"},
    {U"℉", U"华氏度"},
    {U"°", U"度"},
    {U"㎞", U"公里"},
    {U"㎏", U"千克"},
    {U"㎝", U"厘米"},
    {U"㎜", U"毫米"},
    {U"㎡", U"平方米"},
    {U"㎎", U"毫克"},
    {U"㎖", U"毫升"},
    {U"㎥", U"立方米"},
}};

constexpr std::array<Unit, 5> kCurrencies{{
    {U"¥", U"元"},
    {U"$", U"美元"},
    {U"€", U"欧元"},
    {U"£", U"英镑"},
    {U"₩", U"韩元"},
}};

} // namespace

bool isMeasureWord(char32_t c)
{
    // 0 always gives false.
    return c != 0 && kMeasureWords.find(c) != TextView::npos;
}

bool takesLiang(char32_t c)
{
    return c != 0 && kPairWords.find(c) != TextView::npos;
}

std::optional<Unit> currencyAt(TextView text, std::size_t pos)
{
    // Only a prefix match at pos: nothing after the sign is checked.
    for (const Unit& unit : kCurrencies)
        if (text.substr(pos).starts_with(unit.written))
            return unit;
    return std::nullopt;
}

std::optional<Unit> unitAt(TextView text, std::size_t pos, std::size_t& end)
{
    // end then counts the skipped spaces too: for "5 km", end lands after "km".
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    // Every unit starts with a letter or a sign beyond ASCII.
    if (pos >= text.size() || (text[pos] < 0x80 && !isAsciiLetter(text[pos])))
        return std::nullopt;
    // A sign unit needs no check after it, so "℃" is matched even when letters follow.
    for (const Unit& unit : kSignUnits) {
        if (text.substr(pos).starts_with(unit.written)) {
            end = pos + unit.written.size();
            return unit;
        }
    }
    // "ms" first meets "m", which is passed over because 's' follows it, and the scan goes on to
    // the entry "ms".
    for (const Unit& unit : kLatinUnits) {
        if (!text.substr(pos).starts_with(unit.written))
            continue;
        const std::size_t after = pos + unit.written.size();
        // Whole-word test: "5 meters" yields no unit, since every candidate that matches is
        // followed by a letter.
        if (after < text.size() && isAsciiLetter(text[after]))
            continue;
        end = after;
        return unit;
    }
    // On no match, end is left as it was.
    return std::nullopt;
}

} // namespace msc
