#include "ToneSandhi.h"

#include <string>
#include <string_view>

#include "MandarinLexicon.h"
#include "Pinyin.h"
#include "Utf8.h"

namespace msc {

namespace {

constexpr std::u32string_view kDigits = U"零〇一二三四五六七八九两";
constexpr std::u32string_view kBigUnits = U"百千万亿";
// Before these 一 names a day, a month or a number in a list.
constexpr std::u32string_view kNamed = U"月日号";
// Sums are said with the numbers as counted: 一加一等于二.
constexpr std::u32string_view kArithmetic = U"加减乘除等";
// After these 一 is a day of the week or an ordinal.
constexpr std::u32string_view kNamedAfter = U"第期周拜初";
// Verbs said twice with the second syllable light (看看, 想想), or with a
// light 一 between (看一看).
constexpr std::u32string_view kRepeatedVerbs =
    U"看想说听走谈问尝试找等写读学玩坐聊歇逛洗摸揉拍敲算查比量猜转动跳练翻闻拉摇数擦搓推踢抱笑停碰瞧尝";

bool in(std::u32string_view set, char32_t c)
{
    return set.find(c) != std::u32string_view::npos;
}

// The tone of a word's first syllable before any change; a neutral syllable
// gives its character's own tone (个 in 一个 is gè).
int firstTone(const MandarinWord& word, const MandarinLexicon& lexicon)
{
    if (word.syllables.empty())
        return 0;
    const int tone = toneOf(word.syllables.front());
    if (tone != 5 || word.chars.empty())
        return tone;
    std::string key;
    appendUtf8(key, word.chars.front());
    const auto entry = lexicon.find(key);
    return entry ? toneOf(entry->pinyin.substr(0, entry->pinyin.find(' '))) : tone;
}

bool isNumberChar(char32_t c)
{
    return in(kDigits, c) || in(kBigUnits, c) || c == U'十';
}

std::string yiReading(const MandarinWord* before, const MandarinWord* after, const MandarinWord* afterNext,
                      const MandarinLexicon& lexicon)
{
    if (!after)
        return "yi1";
    const char32_t next = after->chars.front();
    const char32_t last = before ? before->chars.back() : 0;
    // 看一看: a single-character word, 一, the same word again.
    if (before && before->chars.size() == 1 && after->chars.size() == 1 && last == next && in(kRepeatedVerbs, last))
        return "yi5";
    // In a number: a value's 一 changes before a large unit (一百, 一万) and
    // stays before 十, a digit or a decimal point followed by a digit (一点五).
    if (in(kBigUnits, next))
        return firstTone(*after, lexicon) == 4 ? "yi2" : "yi4";
    if (next == U'两') // 一两天: one or two
        return "yi4";
    if (next == U'十' || in(kDigits, next))
        return "yi1";
    const char32_t nextButOne = after->chars.size() > 1 ? after->chars[1] : afterNext ? afterNext->chars.front() : 0;
    if (next == U'点' && in(kDigits, nextButOne))
        return "yi1";
    if (before && (isNumberChar(last) || in(kNamedAfter, last)))
        return "yi1";
    if (in(kNamed, next) || in(kArithmetic, next))
        return "yi1";
    const int tone = firstTone(*after, lexicon);
    if (tone == 0)
        return "yi1";
    return tone == 4 ? "yi2" : "yi4";
}

std::string buReading(const MandarinWord* before, const MandarinWord* after, const MandarinLexicon& lexicon)
{
    if (!after)
        return "bu4";
    // 是不是, 喜不喜欢: a word, 不, the word again (or its first character).
    if (before && before->chars.back() == after->chars.front())
        return "bu5";
    return firstTone(*after, lexicon) == 4 ? "bu2" : "bu4";
}

} // namespace

void applyToneChanges(std::vector<MandarinWord>& words, const MandarinLexicon& lexicon)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        MandarinWord& word = words[i];
        if (word.user)
            continue;
        MandarinWord* before = i > 0 && words[i - 1].run == word.run ? &words[i - 1] : nullptr;
        MandarinWord* after = i + 1 < words.size() && words[i + 1].run == word.run ? &words[i + 1] : nullptr;
        // 是不是 and 好不好 are cut 是|不是 and 好|不好: the 不 of the word is light too.
        if (word.chars.size() > 1 && word.chars[0] == U'不' && before && before->chars.back() == word.chars[1]) {
            word.syllables[0] = "bu5";
            continue;
        }
        if (word.chars.size() != 1)
            continue;
        const char32_t c = word.chars[0];
        if (c == U'一') {
            const MandarinWord* afterNext =
                after && i + 2 < words.size() && words[i + 2].run == word.run ? &words[i + 2] : nullptr;
            word.syllables = {yiReading(before, after, afterNext, lexicon)};
            // 数一数: the verb again reads as the verb before.
            if (word.syllables[0] == "yi5")
                after->syllables = before->syllables;
        } else if (c == U'不')
            word.syllables = {buReading(before, after, lexicon)};
        else if ((c == U'们' || c == U'儿') && before)
            word.syllables = {c == U'们' ? "men5" : "er5"}; // 儿 joins the syllable before (玩儿)
        else if (before && !before->user && before->chars.size() == 1 && before->chars[0] == c && in(kRepeatedVerbs, c))
            word.syllables = {withTone(word.syllables[0], 5)};
    }
}

} // namespace msc
