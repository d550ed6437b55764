/*
 * Rewrites the Arabic numbers in a text as Chinese words for reading and leaves every other
 * character as it was. readNumbers makes a Reader whose run loop walks the input once: at each
 * position parse reads one number with its sign, currency, decimals and suffix, or a time or a
 * date, and opAfter finds a sign that joins it to another number. chain gathers these numbers, and
 * readChain picks a word for each sign and, through decide, whether each number is said as a
 * value, digit by digit or as a code to dial. dialNext_ carries from one chain to the next, while
 * inRange_ lasts for one readChain. With a SourceMap, each step's output start is tied to its
 * input position.
 */
#include "NumberReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "ChineseNumbers.h"
#include "DigitStrings.h"
#include "Units.h"

namespace msc {

namespace {

// From this length on, a bare digit string is a phone number or a code.
constexpr std::size_t kShortestCode = 7;

enum class Kind { Plain, Time, Date, Dotted, Decade };

// How the digits of a number are said.
enum class Say { Value, Digits, Code };

// One number as written, with what belongs to it.
struct Number {
    std::size_t start = 0;     // its sign or currency, else its first digit
    std::size_t first = 0;     // its first digit
    std::size_t digitsEnd = 0; // past its digits and decimals
    std::size_t end = 0;       // past its percent, unit or decade
    // negative and positive come only from a written sign; after a currency, only a minus is
    // taken.
    Kind kind = Kind::Plain;
    bool negative = false;
    bool positive = false;
    // grouped means thousands commas were read; integer then holds the digits without them.
    bool grouped = false;
    // For a Date, this holds the four year digits.
    Text integer;
    // A view into the input text holding the digits after the point; it is empty when there are
    // none.
    TextView fraction;
    // Either '%' or '‰', and 0 when neither follows.
    char32_t percent = 0;
    std::optional<Unit> currency;
    std::optional<Unit> unit;
    std::array<int, 3> clock{-1, -1, -1}; // hour, minute, second
    // Set only for a Date.
    int month = 0, day = 0;

    // An unsigned, ungrouped whole number of Kind Plain with no currency; a percent or a unit does
    // not count here, since quantity() covers those.
    bool plain() const
    {
        return kind == Kind::Plain && !negative && !positive && !grouped && fraction.empty() && !currency;
    }
    bool quantity() const { return percent || unit || currency; }
};

// The signs that join two numbers.
enum class Op { Dash, Range, Plus, Times, Divide, Slash, Equals, Ratio };

bool isDash(char32_t c)
{
    return c == '-' || c == U'−';
}
bool isRangeSign(char32_t c)
{
    return c == '~' || c == U'～' || c == U'〜' || c == U'∼';
}
bool isTimeColon(char32_t c)
{
    return c == ':' || c == U'：';
}

// Returns pos itself when no digit stands there.
std::size_t digitsEnd(TextView text, std::size_t pos)
{
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos;
}

// What stands around a number, or around a range for each of its numbers.
struct Around {
    char32_t previous = 0; // before the number, spaces skipped
    char32_t next = 0;     // right after its digits
    // Where next stands, which is the last number's digitsEnd.
    std::size_t nextAt = 0;
    bool measured = false; // a unit, percent, currency or measure word makes it a quantity
    bool range = false;    // one end of a range
    // Two four-digit numbers in rising order from 1900 to 2099, read as years.
    bool yearRange = false;
};

class Reader {
public:
    // map may be null; in_ is a view, so the text must outlive the Reader.
    Reader(TextView text, NumberReading reading, SourceMap* map) : in_(text), reading_(reading), map_(map) {}

    Text run()
    {
        out_.reserve(in_.size() * 2);
        std::size_t pos = 0;
        while (pos < in_.size()) {
            // Each step's output start is tied to its input start, so a whole chain of numbers
            // maps back to where it began.
            if (map_)
                map_->add(out_.size(), pos);
            // This is checked before chain because in 1日-5日 the dash follows 日, and isSignAt would
            // take -5 as negative; here the dash becomes 到 instead.
            if (rangeJoinAt(pos)) {
                out_ += U'到';
                ++pos;
                continue;
            }
            if (const std::size_t next = chain(pos); next != pos) {
                pos = next;
                continue;
            }
            // Not a number, so the character is copied as it is.
            out_ += in_[pos++];
        }
        if (map_)
            map_->finish(out_.size(), in_.size());
        // out_ is moved out, so run serves one call per Reader.
        return std::move(out_);
    }

private:
    char32_t at(std::size_t pos) const { return pos < in_.size() ? in_[pos] : 0; }

    // A minus or plus sign is one where no word or number stands right before it.
    bool isSignAt(std::size_t pos) const
    {
        // A plus counts only at the start or after a non-ASCII character, a space, a newline or
        // '(', so C++ and a+1 keep theirs; a dash counts unless a digit, an ASCII letter or '.'
        // stands before it, so in x-1 it is no sign and in 温度-5 it is.
        const char32_t c = at(pos);
        if (!(isDash(c) || c == '+') || !isDigit(at(pos + 1)))
            return false;
        if (pos == 0)
            return true;
        const char32_t before = in_[pos - 1];
        if (c == '+') // not C++11
            return before >= 0x80 || isSpace(before) || before == '\n' || before == '(';
        return !(isDigit(before) || isAsciiLetter(before) || before == '.');
    }

    // chain uses this to tell whether an '=' is followed by another number.
    bool startsNumber(std::size_t pos) const
    {
        if (isDigit(at(pos)) || isSignAt(pos))
            return true;
        const auto currency = currencyAt(in_, pos);
        return currency && isDigit(at(pos + currency->written.size()));
    }

    // A dash or tilde between two quantities written with a Chinese measure
    // word, 1日-5日, 3天~5天: a range, where a dash alone would be a minus.
    bool rangeJoinAt(std::size_t pos) const
    {
        const char32_t c = at(pos);
        // Needs a digit, a measure word, the sign and then a digit. A tilde is enough on its own;
        // a dash also needs the same measure word after the second number, so 1日-5日 joins and 1日-5
        // does not.
        if (!(isDash(c) || isRangeSign(c)) || pos < 2 || !isMeasureWord(in_[pos - 1]) || !isDigit(in_[pos - 2])
            || !isDigit(at(pos + 1)))
            return false;
        return isRangeSign(c) || at(digitsEnd(in_, pos + 1)) == in_[pos - 1];
    }

    // Where a number of one or two digits at pos ends; pos when none starts there or it is longer.
    std::size_t shortNumberEnd(std::size_t pos) const
    {
        // Accepts only 1 or 2 digits: for 123 this returns pos, so callers treat it as no short
        // number.
        const std::size_t end = digitsEnd(in_, pos);
        return end - pos <= 2 ? end : pos;
    }

    // ---- one number as written

    std::optional<Number> parse(std::size_t pos) const
    {
        Number n;
        n.start = pos;
        // Only a number with no sign or currency can be a time or a date; when neither fits,
        // parseDigits reads the same digits.
        if (isDigit(at(pos))) {
            n.first = pos;
            if (parseTime(n) || parseDate(n))
                return n;
        } else if (isSignAt(pos)) {
            n.negative = at(pos) != '+';
            n.positive = !n.negative;
            n.first = pos + 1;
        } else if (const auto currency = currencyAt(in_, pos)) {
            std::size_t first = pos + currency->written.size();
            while (isSpace(at(first)))
                ++first;
            // Spaces after the currency are skipped; then only a minus is taken, and a plus stays
            // unread.
            if (isSignAt(first) && at(first) != '+') {
                n.negative = true;
                ++first;
            }
            // A currency with no digits after it is no number, so the main loop copies it.
            if (!isDigit(at(first)))
                return std::nullopt;
            n.currency = currency;
            n.first = first;
        } else {
            return std::nullopt;
        }
        parseDigits(n);
        return n;
    }

    // hh:mm or hh:mm:ss.
    bool parseTime(Number& n) const
    {
        const std::size_t pos = n.first;
        const std::size_t hourEnd = shortNumberEnd(pos);
        // The first group must be 1 or 2 digits right before a colon, and it must not itself
        // follow a digit and a colon, so a later part of a longer colon run does not start a time.
        if (hourEnd == pos || !isTimeColon(at(hourEnd))
            || (pos > 1 && isTimeColon(in_[pos - 1]) && isDigit(in_[pos - 2])))
            return false;
        std::size_t end = hourEnd;
        std::array<int, 3> parts{smallValue(in_.substr(pos, hourEnd - pos)), -1, -1};
        // Minutes and seconds need exactly two digits: 8:05 gives {8, 5, -1}, while 8:5 leaves the
        // minute at -1 and fails below.
        for (std::size_t i = 1; i < 3 && isTimeColon(at(end)); ++i) {
            const std::size_t partEnd = digitsEnd(in_, end + 1);
            if (partEnd - end - 1 != 2)
                break;
            parts[i] = smallValue(in_.substr(end + 1, 2));
            end = partEnd;
        }
        if (parts[1] < 0 || parts[0] > 24 || parts[1] > 59 || parts[2] > 59)
            return false;
        // More digits, or another colon with a digit, after the parts means no time, as in
        // 12:30:45:10; the digits are then read by parseDigits and may be joined as a ratio.
        if (isDigit(at(end)) || (isTimeColon(at(end)) && isDigit(at(end + 1))))
            return false;
        n.kind = Kind::Time;
        n.clock = parts;
        n.digitsEnd = n.end = end;
        return true;
    }

    // yyyy-mm-dd, yyyy/mm/dd or yyyy.mm.dd.
    bool parseDate(Number& n) const
    {
        const std::size_t pos = n.first;
        // Four year digits come first, then a month and a day of 1 or 2 digits with the same
        // separator between them: 2024/3/15 gives month 3 and day 15.
        const std::size_t yearEnd = digitsEnd(in_, pos);
        const char32_t separator = at(yearEnd);
        if (yearEnd - pos != 4 || (separator != '-' && separator != '/' && separator != '.'))
            return false;
        const std::size_t monthEnd = shortNumberEnd(yearEnd + 1);
        if (monthEnd == yearEnd + 1 || at(monthEnd) != separator)
            return false;
        const std::size_t dayEnd = shortNumberEnd(monthEnd + 1);
        // A third separator followed by a digit, as in 2024.01.02.03, means no date, which leaves
        // the run to the dotted reading.
        if (dayEnd == monthEnd + 1 || (at(dayEnd) == separator && isDigit(at(dayEnd + 1))))
            return false;
        n.month = smallValue(in_.substr(yearEnd + 1, monthEnd - yearEnd - 1));
        n.day = smallValue(in_.substr(monthEnd + 1, dayEnd - monthEnd - 1));
        // Out-of-range values such as 2024-13-01 fall through to parseDigits as well.
        if (n.month < 1 || n.month > 12 || n.day < 1 || n.day > 31)
            return false;
        n.kind = Kind::Date;
        n.integer = Text(in_.substr(pos, 4));
        n.digitsEnd = n.end = dayEnd;
        return true;
    }

    // The digits with grouping commas and decimals, then a percent, a unit or a decade.
    void parseDigits(Number& n) const
    {
        std::size_t end = digitsEnd(in_, n.first);
        n.integer = Text(in_.substr(n.first, end - n.first));
        // 1,234,567: commas between groups of three
        if (n.integer.size() <= 3) {
            // Commas are taken only after a leading group of at most three digits, and each comma
            // must be followed by exactly three: 1,234,567 gives 1234567, while 1,23 and 1234,567
            // stop at the comma.
            while (at(end) == ',' && digitsEnd(in_, end + 1) == end + 4) {
                n.integer += in_.substr(end + 1, 3);
                end += 4;
                n.grouped = true;
            }
        }
        // A second point makes the whole run Dotted, but only for an unsigned, ungrouped number
        // without currency; opAfter never joins a Dotted number.
        if (at(end) == '.' && isDigit(at(end + 1))) {
            const std::size_t fractionEnd = digitsEnd(in_, end + 1);
            // 192.168.1.1 and 1.2.3: every part spelled, joined by 点
            if (at(fractionEnd) == '.' && isDigit(at(fractionEnd + 1)) && !n.grouped && !n.currency && !n.negative
                && !n.positive) {
                end = fractionEnd;
                while (at(end) == '.' && isDigit(at(end + 1)))
                    end = digitsEnd(in_, end + 1);
                n.kind = Kind::Dotted;
                n.digitsEnd = n.end = end;
                return;
            }
            n.fraction = in_.substr(end + 1, fractionEnd - end - 1);
            end = fractionEnd;
        }
        n.digitsEnd = n.end = end;
        // A percent or permille sign closes the number, so no decade or unit is looked for after
        // it.
        if (at(end) == '%' || at(end) == U'‰') {
            n.percent = at(end);
            n.end = end + 1;
            return;
        }
        // 1990s, 90's: a decade
        const std::size_t s = at(end) == '\'' || at(end) == U'’' ? end + 1 : end;
        // Needs a plain number of four or two digits ending in 0, then s with no letter after it:
        // 1990s and 90's are decades, 90sec is not.
        if (n.plain() && (n.integer.size() == 4 || n.integer.size() == 2) && n.integer.back() == '0' && at(s) == 's'
            && !isAsciiLetter(at(s + 1))) {
            n.kind = Kind::Decade;
            n.end = s + 1;
            return;
        }
        std::size_t unitEnd = end;
        // n.end moves past a unit only when unitAt finds one.
        if ((n.unit = unitAt(in_, end, unitEnd)))
            n.end = unitEnd;
    }

    // ---- numbers joined by signs

    struct Joint {
        Op op;
        std::size_t at;   // the sign
        std::size_t next; // where the next number would start
    };

    // The sign after the number left.
    std::optional<Joint> opAfter(const Number& left) const
    {
        // Spaces before the sign are allowed. Slash, colon and x join only with no space before
        // them and only after a plain, unmeasured number, so a slash after a quantity is left to
        // perUnit.
        if (left.kind == Kind::Dotted)
            return std::nullopt;
        std::size_t pos = left.end;
        while (isSpace(at(pos)))
            ++pos;
        const bool spaceBefore = pos != left.end;
        const char32_t c = at(pos);
        std::optional<Op> op;
        if (isDash(c))
            op = Op::Dash;
        else if (isRangeSign(c))
            op = Op::Range;
        else if (c == '+')
            op = Op::Plus;
        else if (c == U'×' || c == '*')
            op = Op::Times;
        else if (c == U'÷')
            op = Op::Divide;
        else if (c == '=')
            op = Op::Equals;
        else if (c == '/' && !spaceBefore && left.kind == Kind::Plain && !left.quantity())
            op = Op::Slash;
        else if (isTimeColon(c) && !spaceBefore && left.kind == Kind::Plain && !left.quantity())
            op = Op::Ratio;
        // 1920x1080 and 3x4x5, but not 0x1F
        else if ((c == 'x' || c == 'X') && !spaceBefore && left.kind == Kind::Plain && !left.quantity()
                 && isDigit(at(pos + 1))) {
            // The digits after the x must not run into a letter other than another x: 1920x1080
            // and 3x4x5 join, 0x1F does not.
            const char32_t after = at(digitsEnd(in_, pos + 1));
            if (!isAsciiLetter(after) || after == 'x' || after == 'X')
                op = Op::Times;
        }
        if (!op)
            return std::nullopt;
        std::size_t next = pos + 1;
        while (isSpace(at(next)))
            ++next;
        // Spaces on both sides or on neither: "3 -5" is two numbers.
        if (spaceBefore != (next != pos + 1))
            return std::nullopt;
        return Joint{*op, pos, next};
    }

    // Reads the numbers and signs from pos on; returns where they end, pos when no number starts there.
    std::size_t chain(std::size_t pos)
    {
        auto first = parse(pos);
        if (!first)
            return pos;
        // The country code is written inside countryCode and its single separator is consumed;
        // dialNext_ makes the following number a code.
        if (countryCode(*first))
            return first->end + 1;
        std::vector<Number> parts{std::move(*first)};
        std::vector<Op> ops;
        bool trailingEquals = false;
        std::size_t end = parts.back().end;
        while (const auto joint = opAfter(parts.back())) {
            // An '=' after at least one sign with no number after it, as in 1+1=, ends the chain
            // with 等于 and is consumed.
            if (joint->op == Op::Equals && !ops.empty() && !startsNumber(joint->next)) {
                trailingEquals = true;
                end = joint->at + 1;
                break;
            }
            auto next = parse(joint->next);
            // A Dotted number ends the chain; the sign before it is then copied, and the dotted
            // run is read as a chain of its own.
            if (!next || next->kind == Kind::Dotted)
                break;
            ops.push_back(joint->op);
            parts.push_back(std::move(*next));
            end = parts.back().end;
        }
        // readChain clears dialNext_ at its end, so setting it below affects only the next chain,
        // where decide reads it to say a following group as a code.
        const bool dialled = readChain(parts, ops);
        // 010-8888 8888, 138 0013 8000: the next group is dialled too
        if (dialled && at(end) == ' ' && isDigit(at(end + 1)))
            dialNext_ = true;
        if (trailingEquals)
            out_ += U"等于";
        // This applies only after a single number: 100+人 becomes a value followed by 多, and the
        // measure word is then copied as it is.
        if (ops.empty() && at(end) == '+' && isMeasureWord(at(end + 1))) {
            out_ += U'多'; // 100+人
            ++end;
        }
        return perUnit(end);
    }

    // +86 before a phone number: 加八六, and the number after it is dialled.
    bool countryCode(const Number& n)
    {
        // Needs a plus, at most three digits, no decimals, grouping or quantity, and then a space
        // or dash followed by a digit. For +86 138… it writes 加, the digits and a space, and chain
        // returns past the separator.
        const std::size_t end = n.end;
        if (!n.positive || n.integer.size() > 3 || !n.fraction.empty() || n.grouped || n.quantity()
            || !(at(end) == ' ' || isDash(at(end))) || !isDigit(at(end + 1)))
            return false;
        out_ += U'加';
        appendCodeDigits(out_, n.integer);
        out_ += ' ';
        dialNext_ = true;
        return true;
    }

    // 5元/斤, 10元/kg, 50元/人/天: the slash after a quantity is 每.
    std::size_t perUnit(std::size_t pos)
    {
        // Each pass copies an optional measure word, writes 每, and then writes either the unit's
        // reading or nothing, leaving a measure word after the slash for the next pass; /人/天 takes
        // two passes. The returned position is the first one not taken, and the main loop copies
        // on from there.
        for (;;) {
            const std::size_t slash = isMeasureWord(at(pos)) ? pos + 1 : pos;
            if (at(slash) != '/')
                return pos;
            std::size_t unitEnd = 0;
            std::optional<Unit> unit;
            // A space after the slash rules out a unit, but a measure word there still counts.
            if (!isSpace(at(slash + 1)))
                unit = unitAt(in_, slash + 1, unitEnd);
            if (!unit && !isMeasureWord(at(slash + 1)))
                return pos;
            out_.append(in_.substr(pos, slash - pos));
            out_ += U'每';
            if (unit) {
                out_ += unit->read;
                pos = unitEnd;
            } else {
                pos = slash + 1;
            }
        }
    }

    // Used only to compare numbers; a time becomes minutes since midnight, so 8:30 is 510, and a
    // minus sign makes the value negative.
    static double valueOf(const Number& n)
    {
        double value = 0;
        for (const char32_t d : n.integer)
            value = value * 10 + (d - '0');
        double scale = 0.1;
        for (const char32_t d : n.fraction) {
            value += (d - '0') * scale;
            scale /= 10;
        }
        if (n.kind == Kind::Time)
            value = n.clock[0] * 60.0 + n.clock[1];
        return n.negative ? -value : value;
    }

    // Writes the numbers and their signs out; returns whether they were said as a number to dial.
    bool readChain(std::vector<Number>& parts, const std::vector<Op>& ops)
    {
        const Number& head = parts.front();
        const Number& last = parts.back();
        const bool arithmetic = std::ranges::any_of(
            ops, [](Op op) { return op == Op::Plus || op == Op::Times || op == Op::Divide || op == Op::Equals; });
        const bool allPlain = std::ranges::all_of(parts, [](const Number& n) { return n.plain() && !n.quantity(); });
        const bool allDashes = !ops.empty() && std::ranges::all_of(ops, [](Op op) { return op == Op::Dash; });
        // After 比分, as in 比分3-1, each dash reads 比 and both numbers are said as values.
        const bool score = endsWith(in_, head.start, U"比分");
        const bool counted = countWordBefore(in_, head.start); // 第1-3名
        // Dialling further needs only dashes between plain numbers, nothing measured after them
        // and no score, plus one of these: two or more dashes, a first group of three or more
        // digits starting with 0, or any group of five digits or more; 3-5 is not dialled.
        const bool measuredAfter = last.quantity() || isMeasureWord(at(last.end));
        // 400-800-8888, 010-12345678: a number to dial, its groups apart
        const bool dialled = allDashes && allPlain && !measuredAfter && !score
            && (ops.size() >= 2 || (head.integer.size() >= 3 && head.integer[0] == '0')
                || std::ranges::any_of(parts, [](const Number& n) { return n.integer.size() >= 5; }));
        // Counts slashes for the fraction rule; months then looks at the character right after the
        // last number's digits, and with 月, 日 or 号 each slash reads 或.
        const auto slashes = std::ranges::count(ops, Op::Slash);
        // 5/6月: one month or the other
        const bool months = TextView(U"月日号").find(at(last.digitsEnd)) != TextView::npos;

        std::vector<TextView> words;
        // Set by any arithmetic sign, a score, a subtraction, a ratio or a slash. Numbers are then
        // said as values, or as digits in Digits mode, without decide, and the percent spreading,
        // year range and range flag are skipped.
        bool operands = arithmetic;
        std::optional<std::size_t> fractionAt;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const Number& left = parts[i];
            const Number& right = parts[i + 1];
            switch (ops[i]) {
            // Outside arithmetic, a dash reads 到 when something measured follows, either side is a
            // time, date or other non-plain kind, a count word precedes, or the left value is
            // smaller: 3-5 is 三到五, 5-3 is 五减三.
            case Op::Dash:
                if (dialled) {
                    words.push_back(U" ");
                } else if (score) {
                    words.push_back(U"比");
                    operands = true;
                } else if (!arithmetic
                           && (measuredAfter || left.kind != Kind::Plain || right.kind != Kind::Plain || counted
                               || valueOf(left) < valueOf(right))) {
                    words.push_back(U"到");
                } else {
                    words.push_back(U"减");
                    operands = true;
                }
                break;
            case Op::Range:
                words.push_back(U"到");
                break;
            case Op::Plus:
                words.push_back(U"加");
                break;
            case Op::Times:
                words.push_back(U"乘");
                break;
            case Op::Divide:
                words.push_back(U"除以");
                break;
            case Op::Equals:
                words.push_back(U"等于");
                break;
            case Op::Ratio:
                words.push_back(U"比");
                operands = true;
                break;
            // A single slash between plain numbers, with the right one nonzero, is a fraction said
            // denominator first, so 3/4 is 四分之三; the numerator may be negative if it is whole.
            // Otherwise it reads 除以 with arithmetic or a single slash, and 或 when there are
            // several slashes.
            case Op::Slash:
                operands = true;
                if (months) {
                    words.push_back(U"或");
                } else if (!arithmetic && slashes == 1 && (left.plain() || (left.negative && left.fraction.empty()))
                           && right.plain() && !right.quantity() && valueOf(right) != 0) {
                    words.push_back(U"分之");
                    fractionAt = i;
                } else {
                    words.push_back(arithmetic || slashes == 1 ? U"除以" : U"或");
                }
                break;
            }
        }

        // 10-20%: both ends are percentages
        if (!operands && !dialled && last.percent
            && std::ranges::none_of(parts.begin(), parts.end() - 1, [](const Number& n) { return n.quantity(); }))
            for (Number& n : parts)
                n.percent = last.percent;

        // One Around serves every part: previous comes from before the head and next from after
        // the last number, so in 1990-2000年 both numbers see 年.
        Around around;
        around.previous = charBefore(in_, head.start);
        around.nextAt = last.digitsEnd;
        around.next = at(last.digitsEnd);
        around.range = parts.size() > 1;
        around.measured = measuredAfter || (parts.size() > 1 && !dialled);
        // 1990-2000, with both numbers from 1900 to 2099 in rising order, counts as a year range
        // unless something measured other than 年 follows.
        around.yearRange = parts.size() == 2 && !operands && !dialled && allPlain && head.integer.size() == 4
            && last.integer.size() == 4 && valueOf(head) < valueOf(last) && valueOf(head) >= 1900
            && valueOf(last) < 2100 && (!measuredAfter || around.next == U'年');

        // appendTime reads this flag, so a whole hour inside a range drops 整.
        inRange_ = around.range && !operands && !dialled;
        bool allCode = true;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0 && !(fractionAt && *fractionAt + 1 == i))
                out_ += words[i - 1];
            if (fractionAt && *fractionAt == i) {
                // The sign moves before the whole fraction: -1/2 says 负 first, then the
                // denominator, 分之 and the numerator.
                Number numerator = parts[i];
                if (numerator.negative)
                    out_ += U'负';
                numerator.negative = false;
                // 分之 needs values, whatever the mode
                emit(parts[i + 1], Say::Value, false);
                out_ += U"分之";
                emit(numerator, Say::Value, false);
                ++i;
                continue;
            }
            const Number& n = parts[i];
            Say say;
            if (dialled)
                say = Say::Code;
            else if (operands)
                say = reading_ == NumberReading::Digits ? Say::Digits : Say::Value;
            else
                say = decide(n, around);
            allCode = allCode && say == Say::Code;
            emit(n, say, takesLiangHere(n, say, around));
        }
        // Both flags last only for this chain's writing; chain may set dialNext_ again after this
        // returns.
        dialNext_ = false;
        inRange_ = false;
        // True only when every part was said as a code and no fraction was written.
        return allCode && !fractionAt;
    }

    // ---- how one number is said

    Say decide(const Number& n, const Around& a) const
    {
        // The checks run in a fixed order and the first that fits wins: short-form years and
        // generations, a year before a month, date and clock parts, code and service words for a
        // lone number, and finally the reading mode.
        const bool plain = n.plain();
        const std::size_t size = n.integer.size();
        const int small = size <= 4 ? smallValue(n.integer) : -1;
        const char32_t next = a.next;
        const char32_t previous = a.previous;
        // Years said short, a decade (1990年代) and a generation (95后): digits in every mode.
        if (plain && ((size == 4 && next == U'年' && at(a.nextAt + 1) == U'代') || (size == 2 && next == U'后')))
            return Say::Digits;
        const bool year = plain && size == 4 && (next == U'年' || a.yearRange);
        // In 2024年3月, a year followed by a month is said digit by digit, even in Values mode.
        if (year && next == U'年' && monthFollows(a.nextAt + 1))
            return Say::Digits;
        // Date and clock parts are values in every mode: a 月 of 1 to 12, a 日 or 号 of 1 to 31 after
        // 月, an hour before 点 when minutes or 钟, 整 or 半 follow, and minutes after 点.
        const bool datePart = plain && !a.yearRange
            && ((next == U'月' && small >= 1 && small <= 12)
                || ((next == U'日' || next == U'号') && previous == U'月' && small >= 1 && small <= 31)
                || (next == U'点' && small <= 24 && clockFollows(a.nextAt + 1))
                || (next == U'分' && previous == U'点' && small <= 59));
        if (datePart)
            return Say::Value;
        // Only a single plain number outside a range reaches the code, dial and service checks.
        if (plain && !a.range) {
            if (codeWordAround(in_, n.first, n.digitsEnd))
                return Say::Code;
            if (!a.measured && (dialNext_ || codeWordBefore(in_, n.start)))
                return Say::Code;
            if (!a.measured && isServiceNumber(n.integer) && !countWordBefore(in_, n.start)
                && (callWordBefore(in_, n.start)
                    || (reading_ != NumberReading::Values && serviceWordAround(in_, n.start, n.digitsEnd))))
                return Say::Code;
        }
        const bool leadingZero = plain && size > 1 && n.integer[0] == '0';
        // With nothing measured, a leading zero or seven digits or more marks a code, as in
        // 13800138000 or 0571.
        const bool code = plain && !a.measured && (leadingZero || size >= kShortestCode);
        switch (reading_) {
        // ValueFirst says years and other leading-zero numbers digit by digit; DigitsFirst says
        // values only when the number is measured or follows 第, and years are excepted.
        case NumberReading::ValueFirst:
            if (year)
                return Say::Digits;
            if (code)
                return Say::Code;
            return leadingZero ? Say::Digits : Say::Value;
        case NumberReading::Values:
            return Say::Value;
        case NumberReading::Digits:
            return code ? Say::Code : Say::Digits;
        case NumberReading::DigitsFirst:
            if (!year && (a.measured || previous == U'第'))
                return Say::Value;
            return code ? Say::Code : Say::Digits;
        }
        return Say::Value;
    }

    // 2 before a measure word is 两 (两个, 两美元, 两到三天), not as an ordinal (第2个).
    bool takesLiangHere(const Number& n, Say say, const Around& a) const
    {
        // Applies only to a bare 2 said as a value, without sign, decimals, percent or 第 before
        // it. With a currency it is always 两; otherwise takesLiang decides from the unit's first
        // reading character or from the next character, so 2个 becomes 两个.
        if (say != Say::Value || n.integer != U"2" || n.kind != Kind::Plain || n.negative || n.positive
            || !n.fraction.empty() || n.percent || a.previous == U'第')
            return false;
        if (n.currency)
            return true;
        return takesLiang(n.unit ? n.unit->read[0] : a.next);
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

    // ---- writing a number out

    void emit(const Number& n, Say say, bool liang)
    {
        // Time, Date, Dotted and Decade have fixed forms and ignore say and liang; a Date says its
        // year digit by digit, then its month and day as values with 年, 月 and 日.
        switch (n.kind) {
        case Kind::Time:
            appendTime(n);
            return;
        case Kind::Date:
            appendDigits(out_, n.integer);
            out_ += U'年';
            appendSmall(n.month, false);
            out_ += U'月';
            appendSmall(n.day, false);
            out_ += U'日';
            return;
        case Kind::Dotted:
            // Each digit of the run is said on its own, and each point becomes 点.
            for (std::size_t i = n.first; i < n.end; ++i)
                if (isDigit(in_[i]))
                    appendDigits(out_, in_.substr(i, 1));
                else
                    out_ += U'点';
            return;
        case Kind::Decade:
            // 1990s keeps its four digits said one by one, while 90s is said as a value; both take
            // 年代.
            if (n.integer.size() == 4)
                appendDigits(out_, n.integer);
            else
                appendValue(out_, n.integer);
            out_ += U"年代";
            return;
        case Kind::Plain:
            break;
        }
        // A plain number is built as sign, percent prefix, the number, its decimals digit by
        // digit, the unit reading and then the currency reading, so the currency is heard after
        // the amount.
        if (n.negative)
            out_ += U'负';
        if (n.positive)
            out_ += U'正';
        if (n.percent)
            out_ += n.percent == '%' ? TextView(U"百分之") : TextView(U"千分之");
        if (liang)
            out_ += U'两';
        else if (say == Say::Code)
            appendCodeDigits(out_, n.integer);
        else if (say == Say::Digits)
            appendDigits(out_, n.integer);
        else
            appendValue(out_, n.integer);
        if (!n.fraction.empty()) {
            out_ += U'点';
            appendDigits(out_, n.fraction);
        }
        if (n.unit)
            out_ += n.unit->read;
        if (n.currency)
            out_ += n.currency->read;
    }

    // 十二点半, 八点零五分, 十二点整 (a whole hour inside a range is just 点).
    void appendTime(const Number& n)
    {
        // Without seconds, minute 0 gives 整 (dropped inside a range) and minute 30 gives 半;
        // otherwise minutes and seconds are said with 分 and 秒. An hour of 2 is said as 两.
        const auto [hour, minute, second] = n.clock;
        appendSmall(hour, true);
        out_ += U'点';
        if (minute == 0 && second < 0) {
            if (!inRange_)
                out_ += U'整';
            return;
        }
        if (minute == 30 && second < 0) {
            out_ += U'半';
            return;
        }
        appendMinutes(minute);
        out_ += U'分';
        if (second >= 0) {
            appendMinutes(second);
            out_ += U'秒';
        }
    }

    void appendSmall(int value, bool liang)
    {
        if (liang && value == 2)
            out_ += U'两';
        else
            appendValue(out_, digitsOf(value));
    }

    // Minutes and seconds below ten keep their 零: 八点零五分.
    void appendMinutes(int value)
    {
        if (value < 10 && value > 0)
            out_ += U'零';
        appendSmall(value, false);
    }

    TextView in_;
    NumberReading reading_;
    SourceMap* map_;
    Text out_;
    // Set by countryCode and chain, read in decide, and cleared at the end of readChain.
    bool dialNext_ = false;
    // True only while readChain writes a range with no operands and no dialling.
    bool inRange_ = false;
};

} // namespace

// A fresh Reader is made for each call, so no state carries over from one text to the next.
Text readNumbers(TextView text, NumberReading reading, SourceMap* map)
{
    return Reader(text, reading, map).run();
}

} // namespace msc
