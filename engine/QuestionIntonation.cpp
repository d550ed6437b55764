/*
 * Wraps the syllable before each ASCII or full-width question mark in a prosody element that
 * raises its pitch. Unless the input is markup, &, < and > are escaped. A first pass collects byte
 * ranges of the syllables to raise. A second pass copies the text around and between them, adding
 * map points at character starts and at each tag edge.
 */
#include "QuestionIntonation.h"

#include <vector>

#include "Pinyin.h"

namespace msc {

namespace {

constexpr std::string_view kFullWidthQuestion = "\xEF\xBC\x9F"; // ？

// 'r' is among the letters, so an erhua syllable such as dian3r is also collected whole.
bool isSyllableByte(char c)
{
    // ü is C3 BC.
    return (c >= 'a' && c <= 'z') || (c >= '1' && c <= '5') || c == '\xC3' || c == '\xBC';
}

} // namespace

std::optional<std::string> raiseQuestions(std::string_view pinyin, bool markup, SourceMap* map)
{
    // The syllables to raise: [start, end) of each one before a question mark.
    std::vector<std::pair<std::size_t, std::size_t>> raised;
    for (std::size_t pos = 0; pos < pinyin.size(); ++pos) {
        const bool question = pinyin[pos] == '?' || pinyin.substr(pos, kFullWidthQuestion.size()) == kFullWidthQuestion;
        if (!question)
            continue;
        std::size_t end = pos;
        // Spaces between the syllable and the mark are passed over, so "ma5 ?" raises ma5.
        while (end > 0 && pinyin[end - 1] == ' ')
            --end;
        std::size_t start = end;
        while (start > 0 && isSyllableByte(pinyin[start - 1]))
            --start;
        // A syllable, or one with 儿 joined to it (dian3r).
        const std::string_view token = pinyin.substr(start, end - start);
        // A range starting where the previous one started is not added again.
        if (start < end
            && (isSyllable(token) || (token.ends_with('r') && isSyllable(token.substr(0, token.size() - 1))))
            && (raised.empty() || raised.back().first != start))
            raised.emplace_back(start, end);
    }
    if (raised.empty())
        return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    auto copy = [&](std::size_t to) {
        for (; copied < to; ++copied) {
            const char c = pinyin[copied];
            // Map points go only at the first byte of each UTF-8 character, never at continuation
            // bytes.
            if (map && (static_cast<unsigned char>(c) & 0xC0) != 0x80)
                map->add(out.size(), copied);
            if (markup || (c != '&' && c != '<' && c != '>'))
                out += c;
            else
                out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
        }
    };
    for (const auto& [start, end] : raised) {
        copy(start);
        // The opening tag maps to the syllable's start and the closing tag to its end, so both
        // attach to the raised syllable.
        if (map)
            map->add(out.size(), start);
        out += "<prosody pitch=\"+" + std::to_string(kQuestionRisePercent) + "%\">";
        copy(end);
        if (map)
            map->add(out.size(), end);
        out += "</prosody>";
    }
    copy(pinyin.size());
    if (map)
        map->finish(out.size(), pinyin.size());
    return out;
}

} // namespace msc
