#include "TextNormaliser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Utf8.h"

namespace msc {

namespace {

using Text = std::u32string;
using TextView = std::u32string_view;

// Digit strings longer than this (ten thousand trillion) are always spelled.
constexpr std::size_t kLongestValue = 16;
// From this length on, a bare digit string is a phone number or a code.
constexpr std::size_t kShortestCode = 7;

constexpr TextView kDigitNames = U"零一二三四五六七八九";

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t';
}
bool isRangeSign(char32_t c)
{
    return c == '~' || c == U'～' || c == U'〜' || c == U'∼';
}
bool isMinus(char32_t c)
{
    return c == '-' || c == U'−';
}
bool isTimeColon(char32_t c)
{
    return c == ':' || c == U'：';
}

// Full-width ASCII forms as ASCII. The Chinese punctuation among them stays,
// and so, inside SSML, does whatever would turn into markup.
char32_t halfWidth(char32_t c, bool markup)
{
    if (c == U'￥')
        return U'¥';
    if (c < 0xFF01 || c > 0xFF5E)
        return c;
    switch (c) {
    case U'！':
    case U'（':
    case U'）':
    case U'，':
    case U'：':
    case U'；':
    case U'？':
        return c;
    case U'＜':
    case U'＞':
    case U'＆':
    case U'＂':
    case U'＇':
        if (markup)
            return c;
        break;
    default:
        break;
    }
    return c - 0xFEE0;
}

Text decode(std::string_view utf8, bool markup)
{
    Text out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        out += halfWidth(nextCodePoint(utf8, pos), markup);
    return out;
}

std::string encode(TextView text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (const char32_t c : text)
        appendUtf8(out, c);
    return out;
}

std::size_t digitsEnd(TextView text, std::size_t pos)
{
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}

// The value of a short digit string.
int smallValue(TextView digits)
{
    int value = 0;
    for (const char32_t d : digits)
        value = value * 10 + static_cast<int>(d - '0');
    return value;
}

// Measure words and units: after a number they make it a quantity.
constexpr TextView kMeasureWords =
    U"个人元块角毛分岁年月日天号次本只条张件位名家台辆米斤克吨层楼页章节班倍度秒周里升杯瓶碗双对套种项场部篇首句"
    U"段座间所幅棵朵头匹口份批轮届期万亿千百点时小公毫厘亩顿把支颗粒封架艘门道股群排列行户员票课集代栋幢盒箱包袋"
    U"桶寸尺丈码英海平立摄华美欧港赫瓦伏字兆吉帧";
// Those before which 2 is 两.
constexpr TextView kPairWords =
    U"个人元块角毛分岁年天次本只条张件位名家台辆米斤克吨倍周杯瓶碗双对套种项场部篇首句段座间所幅棵朵头匹口份"
    U"批轮届把支颗粒封架艘门道股群排户盒箱包袋桶小公千万亿点秒升毫厘顿栋幢英海平立字";

bool isMeasureWord(char32_t c)
{
    return kMeasureWords.find(c) != TextView::npos;
}

struct Unit {
    TextView written;
    TextView read;
};

// Latin unit symbols, matched as whole words, case exact. Longer forms first.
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

// Signs that stand for a unit, with or without a space before them.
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

// Currency signs written before the amount, read after it.
constexpr std::array<Unit, 5> kCurrencies{{
    {U"¥", U"元"},
    {U"$", U"美元"},
    {U"€", U"欧元"},
    {U"£", U"英镑"},
    {U"₩", U"韩元"},
}};

std::optional<Unit> currencyAt(TextView text, std::size_t pos)
{
    for (const Unit& unit : kCurrencies)
        if (text.substr(pos).starts_with(unit.written))
            return unit;
    return std::nullopt;
}

// A unit written at pos (spaces before it allowed); end receives where it stops.
std::optional<Unit> unitAt(TextView text, std::size_t pos, std::size_t& end)
{
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    // Every unit starts with a letter or a sign beyond ASCII.
    if (pos >= text.size() || (text[pos] < 0x80 && !isLetter(text[pos])))
        return std::nullopt;
    for (const Unit& unit : kSignUnits) {
        if (text.substr(pos).starts_with(unit.written)) {
            end = pos + unit.written.size();
            return unit;
        }
    }
    for (const Unit& unit : kLatinUnits) {
        if (!text.substr(pos).starts_with(unit.written))
            continue;
        const std::size_t after = pos + unit.written.size();
        if (after < text.size() && isLetter(text[after]))
            continue;
        end = after;
        return unit;
    }
    return std::nullopt;
}

// Appends the digits one by one.
void appendDigits(Text& out, TextView digits)
{
    for (const char32_t d : digits)
        out += kDigitNames[d - '0'];
}

// One group of up to four digits below a 万 or 亿. first: the group opens
// the number, so 10 is 十 and a leading 2 before 千 or a larger unit is 两.
void appendGroup(Text& out, int value, bool first, bool unitFollows)
{
    constexpr TextView kPlaces = U"千百十";
    const std::array<int, 4> digits{value / 1000, value / 100 % 10, value / 10 % 10, value % 10};
    bool started = false, zero = false;
    for (std::size_t place = 0; place < 4; ++place) {
        const int d = digits[place];
        if (d == 0) {
            zero = started;
            continue;
        }
        if (zero)
            out += U'零';
        zero = false;
        const bool leading = first && !started;
        if (place == 2 && d == 1 && leading) {
            out += U'十';
        } else {
            out += d == 2 && leading && (place == 0 || (place == 3 && unitFollows)) ? U'两' : kDigitNames[d];
            if (place < 3)
                out += kPlaces[place];
        }
        started = true;
    }
}

// An integer as a value: 10010 一万零一十. Leading zeros are read as 零.
void appendValue(Text& out, TextView digits)
{
    while (digits.size() > 1 && digits.front() == '0') {
        out += U'零';
        digits.remove_prefix(1);
    }
    if (digits == U"0") {
        out += U'零';
        return;
    }
    const std::size_t groups = (digits.size() + 3) / 4;
    const std::size_t head = digits.size() - (groups - 1) * 4;
    bool any = false, zeroPending = false, trillion = false;
    for (std::size_t g = 0; g < groups; ++g) {
        const TextView part = g == 0 ? digits.substr(0, head) : digits.substr(head + (g - 1) * 4, 4);
        const int value = smallValue(part);
        const std::size_t level = groups - 1 - g; // 3: 万亿, 2: 亿, 1: 万
        if (value == 0) {
            if (level == 2 && trillion)
                out += U'亿';
            zeroPending = any;
            continue;
        }
        if (any && (zeroPending || value < 1000))
            out += U'零';
        zeroPending = false;
        appendGroup(out, value, !any, level > 0);
        if (level == 1 || level == 3)
            out += U'万';
        if (level == 2)
            out += U'亿';
        trillion = level == 3;
        any = true;
    }
}

// Reads one text for a Chinese voice.
class ChineseReader {
public:
    ChineseReader(TextView text, NumberReading reading) : in_(text), reading_(reading) {}

    Text run()
    {
        std::size_t pos = 0;
        while (pos < in_.size()) {
            if (const std::size_t next = number(pos); next != pos) {
                pos = next;
                if (pos + 1 < in_.size() && isRangeSign(in_[pos]) && startsNumber(pos + 1)) {
                    out_ += U'到';
                    ++pos;
                }
                continue;
            }
            out_ += in_[pos++];
        }
        return std::move(out_);
    }

private:
    char32_t at(std::size_t pos) const { return pos < in_.size() ? in_[pos] : 0; }

    // A minus sign is one where no word or number stands right before it.
    bool isSignAt(std::size_t pos) const
    {
        if (!isMinus(at(pos)) || !isDigit(at(pos + 1)))
            return false;
        return pos == 0 || !(isDigit(in_[pos - 1]) || isLetter(in_[pos - 1]) || in_[pos - 1] == '.');
    }

    bool startsNumber(std::size_t pos) const
    {
        if (isDigit(at(pos)) || isSignAt(pos))
            return true;
        const auto currency = currencyAt(in_, pos);
        return currency && isDigit(at(pos + currency->written.size()));
    }

    // Where a number of one or two digits at pos ends; pos when none starts there or it is longer.
    std::size_t shortNumberEnd(std::size_t pos) const
    {
        const std::size_t end = digitsEnd(in_, pos);
        return end - pos <= 2 ? end : pos;
    }

    // The character before pos, spaces skipped.
    char32_t before(std::size_t pos) const
    {
        while (pos > 0 && isSpace(in_[pos - 1]))
            --pos;
        return pos > 0 ? in_[pos - 1] : 0;
    }

    // Reads the number that starts at pos; returns where it ends, pos when none does.
    std::size_t number(std::size_t pos)
    {
        if (isDigit(at(pos))) {
            if (const std::size_t end = time(pos); end != pos)
                return end;
            if (const std::size_t end = date(pos); end != pos)
                return end;
            return quantity(pos, false, std::nullopt);
        }
        if (isSignAt(pos))
            return quantity(pos + 1, true, std::nullopt);
        if (const auto currency = currencyAt(in_, pos)) {
            std::size_t start = pos + currency->written.size();
            while (isSpace(at(start)))
                ++start;
            const bool negative = isSignAt(start);
            if (negative)
                ++start;
            if (isDigit(at(start)))
                return quantity(start, negative, currency);
        }
        return pos;
    }

    // hh:mm or hh:mm:ss: 十二点三十分, 八点零五分, 十二点整.
    std::size_t time(std::size_t pos)
    {
        const std::size_t hourEnd = shortNumberEnd(pos);
        if (hourEnd == pos || !isTimeColon(at(hourEnd)))
            return pos;
        if (pos > 0 && isTimeColon(in_[pos - 1]))
            return pos;
        std::size_t end = hourEnd;
        std::array<int, 3> parts{smallValue(in_.substr(pos, hourEnd - pos)), -1, -1};
        for (std::size_t i = 1; i < 3 && isTimeColon(at(end)); ++i) {
            const std::size_t partEnd = digitsEnd(in_, end + 1);
            if (partEnd - end - 1 != 2)
                break;
            parts[i] = smallValue(in_.substr(end + 1, 2));
            end = partEnd;
        }
        if (parts[1] < 0 || parts[0] > 24 || parts[1] > 59 || parts[2] > 59)
            return pos;
        if (isDigit(at(end)) || (isTimeColon(at(end)) && isDigit(at(end + 1))))
            return pos;
        appendSmall(parts[0], true);
        out_ += U'点';
        if (parts[1] == 0 && parts[2] < 0) {
            out_ += U'整';
            return end;
        }
        appendMinutes(parts[1]);
        out_ += U'分';
        if (parts[2] >= 0) {
            appendMinutes(parts[2]);
            out_ += U'秒';
        }
        return end;
    }

    // yyyy-mm-dd, yyyy/mm/dd or yyyy.mm.dd: 二零二六年十二月十二日.
    std::size_t date(std::size_t pos)
    {
        const std::size_t yearEnd = digitsEnd(in_, pos);
        const char32_t separator = at(yearEnd);
        if (yearEnd - pos != 4 || (separator != '-' && separator != '/' && separator != '.'))
            return pos;
        const std::size_t monthEnd = shortNumberEnd(yearEnd + 1);
        if (monthEnd == yearEnd + 1 || at(monthEnd) != separator)
            return pos;
        const std::size_t dayEnd = shortNumberEnd(monthEnd + 1);
        if (dayEnd == monthEnd + 1)
            return pos;
        if (at(dayEnd) == separator && isDigit(at(dayEnd + 1)))
            return pos;
        const int month = smallValue(in_.substr(yearEnd + 1, monthEnd - yearEnd - 1));
        const int day = smallValue(in_.substr(monthEnd + 1, dayEnd - monthEnd - 1));
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return pos;
        appendDigits(out_, in_.substr(pos, 4));
        out_ += U'年';
        appendSmall(month, false);
        out_ += U'月';
        appendSmall(day, false);
        out_ += U'日';
        return dayEnd;
    }

    void appendSmall(int value, bool pair)
    {
        if (pair && value == 2) {
            out_ += U'两';
            return;
        }
        appendValue(out_, toDigits(value));
    }

    // Minutes and seconds below ten keep their 零: 八点零五分.
    void appendMinutes(int value)
    {
        if (value < 10 && value > 0)
            out_ += U'零';
        appendSmall(value, false);
    }

    static Text toDigits(int value)
    {
        Text digits;
        for (const char c : std::to_string(value))
            digits += static_cast<char32_t>(c);
        return digits;
    }

    // Whether a number ending at pos is a quantity: a unit, a measure word or
    // (through a range) the unit of the number after it.
    bool measured(std::size_t pos, bool throughRange = true) const
    {
        std::size_t unitEnd = 0;
        if (at(pos) == '%' || at(pos) == U'‰' || unitAt(in_, pos, unitEnd))
            return true;
        if (isMeasureWord(at(pos)))
            return true;
        if (throughRange && isRangeSign(at(pos)) && startsNumber(pos + 1)) {
            std::size_t next = pos + 1;
            if (isMinus(at(next)))
                ++next;
            if (currencyAt(in_, next))
                return true;
            while (isDigit(at(next)) || ((at(next) == '.' || at(next) == ',') && isDigit(at(next + 1))))
                ++next;
            return measured(next, false);
        }
        return false;
    }

    // A number with its sign, grouping commas, decimals, percent and unit.
    std::size_t quantity(std::size_t start, bool negative, std::optional<Unit> currency)
    {
        std::size_t end = digitsEnd(in_, start);
        Text integer(in_.substr(start, end - start));
        bool grouped = false;
        // 1,234,567: commas between groups of three
        if (integer.size() <= 3) {
            while (at(end) == ',' && digitsEnd(in_, end + 1) == end + 4) {
                integer += in_.substr(end + 1, 3);
                end += 4;
                grouped = true;
            }
        }
        TextView fraction;
        if (at(end) == '.' && isDigit(at(end + 1))) {
            const std::size_t fractionEnd = digitsEnd(in_, end + 1);
            // 192.168.1.1 and 1.2.3: every part spelled, joined by 点
            if (at(fractionEnd) == '.' && isDigit(at(fractionEnd + 1)) && !grouped) {
                std::size_t partStart = start;
                for (;;) {
                    const std::size_t partEnd = digitsEnd(in_, partStart);
                    appendDigits(out_, in_.substr(partStart, partEnd - partStart));
                    if (!(at(partEnd) == '.' && isDigit(at(partEnd + 1))))
                        return partEnd;
                    out_ += U'点';
                    partStart = partEnd + 1;
                }
            }
            fraction = in_.substr(end + 1, fractionEnd - end - 1);
            end = fractionEnd;
        }

        const bool plain = !negative && !grouped && fraction.empty() && !currency;
        const int small = integer.size() <= 4 ? smallValue(integer) : -1;
        const char32_t next = at(end);
        const char32_t previous = before(negative ? start - 1 : start);
        const bool year = plain && integer.size() == 4 && next == U'年';
        const bool fullDate = year && monthFollows(end + 1);
        const bool datePart = plain
            && ((next == U'月' && small >= 1 && small <= 12)
                || ((next == U'日' || next == U'号') && previous == U'月' && small >= 1 && small <= 31)
                || (next == U'点' && small <= 24 && clockFollows(end + 1))
                || (next == U'分' && previous == U'点' && small <= 59));
        const bool unit = currency || measured(end);
        const bool percent = next == '%' || next == U'‰';

        bool value = false;
        if (fullDate) {
            value = false;
        } else if (datePart) {
            value = true;
        } else {
            switch (reading_) {
            case NumberReading::ValueFirst:
                value = !year && !(integer.size() > 1 && integer.front() == '0' && plain)
                    && (integer.size() < kShortestCode || unit || !plain);
                break;
            case NumberReading::Values:
                value = true;
                break;
            case NumberReading::Digits:
                value = false;
                break;
            case NumberReading::DigitsFirst:
                value = !year && (unit || previous == U'第');
                break;
            }
        }
        if (integer.size() > kLongestValue)
            value = false;

        // 2 before a measure word is 两, but not as an ordinal (第2个)
        const bool pair = integer == U"2" && plain && previous != U'第';
        if (negative)
            out_ += U'负';
        if (percent)
            out_ += next == '%' ? TextView(U"百分之") : TextView(U"千分之");
        if (!value) {
            appendDigits(out_, integer);
        } else if (pair && kPairWords.find(next) != TextView::npos) {
            out_ += U'两';
        } else {
            appendValue(out_, integer);
        }
        if (!fraction.empty()) {
            out_ += U'点';
            appendDigits(out_, fraction);
        }
        if (percent)
            return end + 1;
        std::size_t unitEnd = end;
        if (const auto written = unitAt(in_, end, unitEnd)) {
            if (pair && value && kPairWords.find(written->read[0]) != TextView::npos)
                out_.back() = U'两';
            out_ += written->read;
            end = unitEnd;
        }
        if (currency)
            out_ += currency->read;
        return end;
    }

    // After 年: a month, so the year is part of a full date.
    bool monthFollows(std::size_t pos) const
    {
        while (isSpace(at(pos)))
            ++pos;
        const std::size_t end = shortNumberEnd(pos);
        if (end == pos || at(end) != U'月')
            return false;
        const int month = smallValue(in_.substr(pos, end - pos));
        return month >= 1 && month <= 12;
    }

    // After 点: minutes, or 钟, 整 or 半, so the number was an hour.
    bool clockFollows(std::size_t pos) const
    {
        const char32_t c = at(pos);
        if (c == U'钟' || c == U'整' || c == U'半')
            return true;
        const std::size_t end = shortNumberEnd(pos);
        return end != pos && at(end) == U'分';
    }

    TextView in_;
    NumberReading reading_;
    Text out_;
};

// English voices: espeak-ng reads the numbers; only the spelled runs are set apart.
Text readEnglish(TextView in, NumberReading reading)
{
    if (reading != NumberReading::Digits && reading != NumberReading::DigitsFirst)
        return Text(in);
    Text out;
    std::size_t pos = 0;
    while (pos < in.size()) {
        if (!isDigit(in[pos])) {
            out += in[pos++];
            continue;
        }
        const std::size_t end = digitsEnd(in, pos);
        const std::size_t length = end - pos;
        const bool spell = length > 1 && (reading == NumberReading::Digits || length > 4 || in[pos] == '0');
        for (std::size_t i = pos; i < end; ++i) {
            if (spell && i > pos)
                out += ' ';
            out += in[i];
        }
        pos = end;
    }
    return out;
}

} // namespace

NumberReading numberReadingFrom(int rdn)
{
    return rdn >= 0 && rdn <= 3 ? static_cast<NumberReading>(rdn) : NumberReading::ValueFirst;
}

std::string normaliseText(std::string_view utf8, Script language, NumberReading reading, bool markup)
{
    const Text text = decode(utf8, markup);
    if (language == Script::Latin)
        return encode(readEnglish(text, reading));
    return encode(ChineseReader(text, reading).run());
}

} // namespace msc
