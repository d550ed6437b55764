/*
 * Turns ASCII digit strings into Chinese words, either digit by digit or as a value read in groups
 * of four under 万 and 亿. appendValue splits the digits into groups, reads each nonzero group with
 * appendGroup and writes 零 where zeros lie between groups. smallValue and the digit tables take
 * only '0' to '9'.
 */
#include "ChineseNumbers.h"

#include <array>

namespace msc {

namespace {

constexpr TextView kDigitNames = U"零一二三四五六七八九";

// One group of up to four digits below a 万 or 亿. first: the group opens
// the number, so 10 is 十 and a leading 2 before 千 or a larger unit is 两.
void appendGroup(Text& out, int value, bool first, bool unitFollows)
{
    constexpr TextView kPlaces = U"千百十";
    const std::array<int, 4> digits{value / 1000, value / 100 % 10, value / 10 % 10, value % 10};
    // started means a nonzero digit has been written in this group, and zero means a zero came
    // after it, so the next nonzero digit gets one 零 first. Trailing zeros write nothing: 1005
    // reads 一千零五, and 1500 reads 一千五百.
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
        // Only the group that opens the number drops 一 before 十: 15 reads 十五, but the tens of 115
        // read 一十.
        if (place == 2 && d == 1 && leading) {
            out += U'十';
        } else {
            // 两 is used for a leading 2 before 千, or for a leading 2 in the units place when 万 or
            // 亿 follows (20000 reads 两万). A 2 before 百 stays 二.
            out += d == 2 && leading && (place == 0 || (place == 3 && unitFollows)) ? U'两' : kDigitNames[d];
            if (place < 3)
                out += kPlaces[place];
        }
        started = true;
    }
}

} // namespace

int smallValue(TextView digits)
{
    int value = 0;
    for (const char32_t d : digits)
        value = value * 10 + static_cast<int>(d - '0');
    return value;
}

Text digitsOf(int value)
{
    Text digits;
    for (const char c : std::to_string(value))
        digits += static_cast<char32_t>(c);
    return digits;
}

void appendDigits(Text& out, TextView digits)
{
    for (const char32_t d : digits)
        out += kDigitNames[d - '0'];
}

void appendCodeDigits(Text& out, TextView digits)
{
    for (const char32_t d : digits)
        out += d == '1' ? U'幺' : kDigitNames[d - '0'];
}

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
    if (digits.size() > kLongestValue) {
        appendDigits(out, digits);
        return;
    }
    // 123456789 has 9 digits, so 3 groups with a 1-digit head: 1, 2345, 6789, read
    // 一亿二千三百四十五万六千七百八十九.
    const std::size_t groups = (digits.size() + 3) / 4;
    const std::size_t head = digits.size() - (groups - 1) * 4;
    bool any = false, zeroPending = false, trillion = false;
    for (std::size_t g = 0; g < groups; ++g) {
        const TextView part = g == 0 ? digits.substr(0, head) : digits.substr(head + (g - 1) * 4, 4);
        const int value = smallValue(part);
        const std::size_t level = groups - 1 - g; // 3: 万亿, 2: 亿, 1: 万
        if (value == 0) {
            // A zero 亿 group after a 万亿 group still needs its 亿: 1000000000000 reads 一万亿.
            if (level == 2 && trillion)
                out += U'亿';
            zeroPending = any;
            continue;
        }
        // 10010 splits into 1 and 0010. The second group's value 10 is below 1000, so 零 comes
        // first, and as a non-opening group it reads 一十, giving 一万零一十.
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

} // namespace msc
