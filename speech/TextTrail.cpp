#include "speech/TextTrail.h"

#include <algorithm>

namespace {

// One character of a GBK text (GB18030's four-byte forms included): its length and its code, the
// byte itself for ASCII and lead * 256 + trail for two bytes.
struct Character {
    std::size_t length;
    unsigned code;
};

Character characterAt(const std::string& text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x81 || lead == 0xFF || pos + 1 >= text.size())
        return {1, lead};
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    if (trail >= '0' && trail <= '9')
        return {std::min<std::size_t>(4, text.size() - pos), 0x10000};
    return {2, lead * 256u + trail};
}

bool isBlank(unsigned code)
{
    return code == ' ' || code == '\t' || code == '\r' || code == '\n' || code == 0xA1A1;
}

// 。！？… and the ASCII marks; a full stop only where a word cannot go on (not 3.5, not a.b).
bool endsSentence(const std::string& text, std::size_t pos, const Character& c)
{
    if (c.code == 0xA1A3 || c.code == 0xA3A1 || c.code == 0xA3BF || c.code == 0xA1AD || c.code == '!' || c.code == '?')
        return true;
    if (c.code != '.')
        return false;
    const std::size_t next = pos + 1;
    return next >= text.size() || isBlank(static_cast<unsigned char>(text[next]));
}

// Closing quotes and brackets after a sentence's mark still belong to it.
bool closes(unsigned code)
{
    return code == 0xA1B1 || code == 0xA1AF || code == 0xA1B9 || code == 0xA1BB || code == 0xA3A9 || code == ')'
        || code == '"' || code == '\'' || code == 0xA1B7 || code == 0xA1BF;
}

// Letters, digits and Chinese characters, full-width letters and digits among them; not the
// symbols and marks of GBK's rows A1 to A9.
bool isWordCharacter(unsigned code)
{
    if (code < 0x80)
        return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    const unsigned row = code >> 8;
    if (row < 0xA1 || row > 0xA9)
        return true;
    const unsigned cell = code & 0xFF;
    return row == 0xA3
        && ((cell >= 0xB0 && cell <= 0xB9) || (cell >= 0xC1 && cell <= 0xDA) || (cell >= 0xE1 && cell <= 0xFA));
}

// The span without the blanks at its ends.
TextSpan trimmed(const std::string& text, TextSpan span)
{
    while (span.from < span.to) {
        const Character c = characterAt(text, span.from);
        if (!isBlank(c.code))
            break;
        span.from += c.length;
    }
    std::size_t end = span.from;
    for (std::size_t pos = span.from; pos < span.to;) {
        const Character c = characterAt(text, pos);
        pos += c.length;
        if (!isBlank(c.code))
            end = pos;
    }
    span.to = std::min(end, span.to);
    return span;
}

// The text's sentences: each ends after its mark (and the marks and closing quotes right after
// it) or at a line break.
std::vector<TextSpan> sentencesOf(const std::string& text)
{
    std::vector<TextSpan> sentences;
    std::size_t start = 0;
    auto close = [&](std::size_t end) {
        const TextSpan sentence = trimmed(text, {start, end});
        if (!sentence.empty())
            sentences.push_back(sentence);
        start = end;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const Character c = characterAt(text, pos);
        if (c.code == '\r' || c.code == '\n') {
            close(pos);
            pos += c.length;
            continue;
        }
        const bool end = endsSentence(text, pos, c);
        pos += c.length;
        if (!end)
            continue;
        while (pos < text.size()) {
            const Character after = characterAt(text, pos);
            if (!closes(after.code) && !endsSentence(text, pos, after))
                break;
            pos += after.length;
        }
        close(pos);
    }
    close(text.size());
    return sentences;
}

} // namespace

TextTrail::TextTrail(std::string text, int sampleRate)
    : text_(std::move(text)), sampleRate_(sampleRate > 0 ? sampleRate : 16000), sentences_(sentencesOf(text_))
{
}

void TextTrail::add(std::uint64_t samples, std::size_t offset)
{
    offset = std::min(offset, text_.size());
    if (!steps_.empty()) {
        samples = std::max(samples, steps_.back().samples);
        offset = std::max(offset, steps_.back().offset);
    }
    steps_.push_back({samples, offset});
}

HeardText TextTrail::heardAt(std::chrono::microseconds played) const
{
    if (steps_.empty() || played.count() < 0)
        return {};
    const auto samples =
        static_cast<std::uint64_t>(played.count()) * static_cast<std::uint64_t>(sampleRate_) / 1000000u;
    // The last piece played whole tells where the audio goes on from.
    const auto after = std::upper_bound(steps_.begin(), steps_.end(), samples,
                                        [](std::uint64_t value, const Step& step) { return value < step.samples; });
    const std::size_t offset = after == steps_.begin() ? 0 : std::prev(after)->offset;
    if (offset >= text_.size())
        return {};
    const auto sentence =
        std::find_if(sentences_.begin(), sentences_.end(), [&](const TextSpan& span) { return span.to > offset; });
    if (sentence == sentences_.end())
        return {};
    // The word: from the offset to where the audio goes next, its own characters only.
    const auto next = std::find_if(after, steps_.end(), [&](const Step& step) { return step.offset > offset; });
    const std::size_t wordEnd = std::min(next == steps_.end() ? text_.size() : next->offset, sentence->to);
    TextSpan word{std::max(offset, sentence->from), std::max(offset, sentence->from)};
    bool started = false;
    for (std::size_t pos = word.from; pos < wordEnd;) {
        const Character c = characterAt(text_, pos);
        if (isWordCharacter(c.code)) {
            if (!started)
                word.from = pos;
            started = true;
            word.to = pos + c.length;
        } else if (!started) {
            word.from = pos + c.length;
        }
        pos += c.length;
    }
    if (!started)
        word = {};
    return {*sentence, word};
}
