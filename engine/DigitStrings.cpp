/*
 * Decides from the words around a digit string whether it is said digit by digit, by matching
 * fixed word lists against a UTF-32 text at code point positions. The tests on what comes before
 * look back past a little filler with wordEnd and match word endings. codeWordAround and
 * serviceWordAround look at the characters just after the digits. Every index is checked against
 * the text's size before it is read.
 */
#include "DigitStrings.h"

#include <algorithm>
#include <array>

namespace msc {

namespace {

constexpr std::array<TextView, 39> kCodeWords{
    U"电话",   U"手机", U"热线", U"座机",   U"传真",   U"分机", U"区号",     U"拨打", U"致电",   U"呼叫",
    U"客服",   U"短信", U"号码", U"手机号", U"电话号", U"邮编", U"邮政编码", U"房间", U"房号",   U"编号",
    U"账号",   U"帐号", U"学号", U"工号",   U"单号",   U"卡号", U"证号",     U"尾号", U"QQ号",   U"QQ",
    U"微信号", U"车次", U"航班", U"航班号", U"验证码", U"密码", U"门牌号",   U"单元", U"订单号",
};
constexpr std::array<TextView, 3> kCallWords{U"打", U"拨", U"拨打"};
constexpr std::array<TextView, 11> kCountWords{U"第",   U"约",   U"共",   U"达",   U"近",  U"超过",
                                               U"大约", U"不到", U"多达", U"高达", U"将近"};
// After 次: the number named a train or a flight.
constexpr std::array<TextView, 6> kTrainWords{U"列车", U"动车", U"高铁", U"特快", U"航班", U"车"};
// Letters that open a train number: G1234, D301, K1.
constexpr TextView kTrainLetters = U"GDCZTKYLS";

// After a service number: what it is called for (110报警, 120急救).
constexpr std::array<TextView, 8> kServiceWords{U"报警", U"急救", U"火警", U"热线", U"电话", U"查询", U"求助", U"客服"};

constexpr std::array<TextView, 10> kServiceNumbers{U"110", U"112",   U"114",   U"119",   U"120",
                                                   U"122", U"10010", U"10086", U"12306", U"12315"};

// Where the word before pos ends: spaces, a colon, 是 or 为 skipped.
std::size_t wordEnd(TextView text, std::size_t pos)
{
    // At most four filler characters are skipped, so "电话： 是 " still finds 电话, while longer runs of
    // filler hide the word.
    for (int skipped = 0; pos > 0 && skipped < 4; ++skipped) {
        const char32_t c = text[pos - 1];
        if (!isSpace(c) && c != ':' && c != U'：' && c != U'是' && c != U'为')
            break;
        --pos;
    }
    return pos;
}

template <std::size_t N>
bool anyEndsAt(TextView text, std::size_t end, const std::array<TextView, N>& words)
{
    // Any text ending in a listed word matches, whatever precedes it: "总共" matches 共 and "再拨"
    // matches 拨.
    const TextView head = text.substr(0, end);
    return std::ranges::any_of(words, [&](TextView word) { return head.ends_with(word); });
}

template <std::size_t N>
bool anyStartsAt(TextView text, std::size_t pos, const std::array<TextView, N>& words)
{
    const TextView tail = text.substr(std::min(pos, text.size()));
    return std::ranges::any_of(words, [&](TextView word) { return tail.starts_with(word); });
}

} // namespace

bool codeWordBefore(TextView text, std::size_t pos)
{
    return anyEndsAt(text, wordEnd(text, pos), kCodeWords);
}

bool callWordBefore(TextView text, std::size_t pos)
{
    return anyEndsAt(text, wordEnd(text, pos), kCallWords);
}

bool countWordBefore(TextView text, std::size_t pos)
{
    // Only spaces are skipped here, unlike wordEnd, so in "约：100" the 约 does not make a count.
    while (pos > 0 && isSpace(text[pos - 1]))
        --pos;
    return anyEndsAt(text, pos, kCountWords);
}

bool codeWordAround(TextView text, std::size_t start, std::size_t end)
{
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : char32_t{0}; };
    // Before 次 there are two ways to match. One is a train letter right before at most four
    // digits, where the letter does not end a longer Latin word: "G1234次" matches but "AG12次" does
    // not. The other is two or more digits with a train word after 次, as in "1461次列车".
    if (at(end) == U'次') {
        const bool letter = start > 0 && kTrainLetters.find(text[start - 1]) != TextView::npos
            && (start < 2 || !isLatinLetter(text[start - 2]));
        return (letter && end - start <= 4) || (end - start >= 2 && anyStartsAt(text, end + 1, kTrainWords));
    }
    // Rooms need three or more digits. 号 may stand between the digits and 室 or 房, and 床 counts
    // only after 号, as in "105号床".
    if (end - start < 3)
        return false;
    const std::size_t after = at(end) == U'号' ? end + 1 : end;
    return at(after) == U'室' || at(after) == U'房' || (after != end && at(after) == U'床');
}

bool isServiceNumber(TextView digits)
{
    // The whole string must equal a listed number: "1100" or "0110" is not one.
    return std::ranges::find(kServiceNumbers, digits) != kServiceNumbers.end();
}

bool serviceWordAround(TextView text, std::size_t start, std::size_t end)
{
    std::size_t after = end;
    while (after < text.size() && isSpace(text[after]))
        ++after;
    if (anyStartsAt(text, after, kServiceWords))
        return true;
    // Standing on its own ("110!", "请记住：120"), nothing makes it a quantity either.
    const auto word = [](char32_t c) { return isHan(c) || isDigit(c) || isLatinLetter(c); };
    const std::size_t before = wordEnd(text, start);
    // Standing alone means that the character before (past filler) and the character after (past
    // spaces) are each absent or neither Han, digit nor Latin letter.
    return (before == 0 || !word(text[before - 1])) && (after >= text.size() || !word(text[after]));
}

} // namespace msc
