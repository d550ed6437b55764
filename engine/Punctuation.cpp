#include "Punctuation.h"

#include <vector>

#include "Acronyms.h"

namespace msc {

namespace {

// Which voice a character belongs to; None for spaces, digits and signs.
enum class Side : unsigned char { None, Han, Latin };

Side sideOf(char32_t c)
{
    if (isHan(c) || isChinesePunctuation(c))
        return Side::Han;
    if (isLatinLetter(c))
        return Side::Latin;
    return Side::None;
}

bool isPause(char32_t c)
{
    return TextView(U"，。！？；：、…").find(c) != TextView::npos;
}

// Closing brackets and quotes: a pause before them still counts.
bool isClosing(char32_t c)
{
    return TextView(U"）」』】》〉〕”’)]}\"'").find(c) != TextView::npos;
}

class Punctuator {
public:
    Punctuator(TextView text, bool markup, SourceMap* map)
        : in_(text), markup_(markup), map_(map), ahead_(text.size() + 1, Side::None),
          lineAhead_(text.size() + 1, Side::None), moreAhead_(text.size() + 1, false)
    {
        for (std::size_t i = text.size(); i-- > 0;) {
            const char32_t c = text[i];
            const bool lineBreak = c == '\n' || c == '\r';
            const Side side = sideOf(c);
            ahead_[i] = side != Side::None ? side : ahead_[i + 1];
            lineAhead_[i] = side != Side::None || lineBreak ? side : lineAhead_[i + 1];
            moreAhead_[i] = !(lineBreak || isSpace(c)) || moreAhead_[i + 1];
        }
        out_.reserve(text.size() + text.size() / 4);
    }

    Text run()
    {
        std::size_t i = 0;
        while (i < in_.size()) {
            if (map_)
                map_->add(out_.size(), i);
            const char32_t c = in_[i];
            if (isAsciiLetter(c) && (i == 0 || !isLatinLetter(in_[i - 1]))) {
                i = word(i);
                continue;
            }
            if (c == '\n' || c == '\r') {
                i = lineBreak(i);
                continue;
            }
            const bool chinese = behind_ == Side::Han || (behind_ == Side::None && ahead_[i + 1] == Side::Han);
            i = chinese ? chineseSign(i) : (put(c), i + 1);
        }
        if (map_)
            map_->finish(out_.size(), in_.size());
        return std::move(out_);
    }

private:
    char32_t at(std::size_t pos) const { return pos < in_.size() ? in_[pos] : 0; }

    void put(char32_t c)
    {
        out_ += c;
        if (isPause(c))
            paused_ = true;
        const Side side = sideOf(c);
        if (side == Side::None)
            return;
        behind_ = side;
        if (!isPause(c) && !isClosing(c))
            paused_ = false;
    }

    void put(TextView text)
    {
        for (const char32_t c : text)
            put(c);
    }

    // A word of Latin letters; a lone word of capitals in Chinese is spelled.
    std::size_t word(std::size_t start)
    {
        std::size_t end = start;
        while (end < in_.size() && isLatinLetter(in_[end]))
            ++end;
        const TextView letters = in_.substr(start, end - start);
        const bool lone =
            behind_ != Side::Latin && ahead_[end] != Side::Latin && (behind_ == Side::Han || ahead_[end] == Side::Han);
        if (lone && spelledOut(letters)) {
            for (std::size_t i = 0; i < letters.size(); ++i) {
                if (i > 0)
                    put(U' ');
                put(letters[i]);
            }
        } else {
            put(letters);
        }
        return end;
    }

    // A line break after Chinese pauses as a full stop does.
    std::size_t lineBreak(std::size_t pos)
    {
        const std::size_t end = in_[pos] == '\r' && at(pos + 1) == '\n' ? pos + 2 : pos + 1;
        if (behind_ == Side::Han && !paused_ && moreAhead_[end])
            put(U'。');
        put(in_.substr(pos, end - pos));
        return end;
    }

    // One character after Chinese; returns where the next one starts.
    std::size_t chineseSign(std::size_t pos)
    {
        const char32_t c = in_[pos];
        const bool more = lineAhead_[pos + 1] != Side::None;
        // Runs of a sign ("====", "***", "//") are layout.
        const bool run = (pos > 0 && in_[pos - 1] == c) || at(pos + 1) == c;
        switch (c) {
        case ',':
            put(U'，');
            break;
        case '?':
            put(U'？');
            break;
        case '!':
            put(U'！');
            break;
        case ';':
            put(U'；');
            break;
        case ':':
            put(U'：');
            break;
        case '.': {
            std::size_t end = pos;
            while (at(end) == '.')
                ++end;
            if (end - pos >= 2) {
                put(U"……");
                return end;
            }
            // a file name or an address: 报告.docx
            if (isAsciiLetter(at(pos + 1)) || isDigit(at(pos + 1)))
                put(c);
            else
                put(U'。');
            break;
        }
        case '/':
            if (!run && behind_ == Side::Han && lineAhead_[pos + 1] == Side::Han && pos > 0 && !isSpace(in_[pos - 1]))
                put(U'或');
            break;
        case '+':
            if (!run && more)
                put(U'加');
            break;
        case '=':
            if (!run && more)
                put(U"等于");
            break;
        case U'×':
            if (!run && more)
                put(U'乘');
            break;
        case U'÷':
            if (!run && more)
                put(U"除以");
            break;
        case '*':
        case '~':
        case '#':
        case '\\':
        case '^':
        case '`':
        case '%':
            break;
        case '@': // kept in an e-mail address
            if (isAsciiLetter(at(pos + 1)))
                put(c);
            break;
        case '&':
            if (markup_)
                put(c);
            else if (!run && behind_ == Side::Han && lineAhead_[pos + 1] == Side::Han)
                put(U'和');
            break;
        default:
            put(c);
            break;
        }
        return pos + 1;
    }

    TextView in_;
    bool markup_;
    SourceMap* map_;
    // The side of the first letter or Chinese mark at or after each position,
    // in the whole text (which voice a sign at the start goes to) and on its
    // line (whether a sign joins something).
    std::vector<Side> ahead_;
    std::vector<Side> lineAhead_;
    // Whether anything but spaces and line breaks is at or after each position.
    std::vector<bool> moreAhead_;
    Text out_;
    Side behind_ = Side::None; // the side of the last letter written
    bool paused_ = false;      // nothing but closing marks since the last pause mark
};

} // namespace

Text punctuateChinese(TextView text, bool markup, SourceMap* map)
{
    return Punctuator(text, markup, map).run();
}

} // namespace msc
