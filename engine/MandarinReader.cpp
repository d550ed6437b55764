/*
 * Turns Chinese text into pinyin readings. words() gathers runs of Han characters (with their
 * simplified forms and byte ends), cuts each run into words with cut(), and reads each word from
 * the user lexicon, then the built-in one, falling back to one character at a time; it then
 * applies the context rules and, after them, the tone changes. pinyinText() walks those words in
 * order, copying the text between them, writing the syllables with spaces between them, and
 * holding back the last syllable so that a following 儿 can join it, while recording positions in
 * the SourceMap.
 */
#include "MandarinReader.h"

#include "CharClass.h"
#include "MandarinLexicon.h"
#include "Pinyin.h"
#include "PolyphoneRules.h"
#include "ToneSandhi.h"
#include "UserLexicon.h"
#include "Utf8.h"
#include "WordSegmenter.h"

namespace msc {

namespace {

// simplified and original have one entry per character, in step with ends; from is the byte where
// the run starts.
struct Run {
    std::size_t from = 0;
    std::u32string simplified, original;
    std::vector<std::size_t> ends; // the byte after each character
};

std::vector<std::string> splitSyllables(std::string_view pinyin)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < pinyin.size()) {
        // Taking the minimum turns npos into the end; repeated spaces produce no empty syllables.
        const std::size_t space = std::min(pinyin.find(' ', pos), pinyin.size());
        if (space > pos)
            out.emplace_back(pinyin.substr(pos, space - pos));
        pos = space + 1;
    }
    return out;
}

std::string utf8Of(std::u32string_view chars)
{
    std::string out;
    for (const char32_t c : chars)
        appendUtf8(out, c);
    return out;
}

// Joins a 儿 read "er5" to the syllable before it: "dian3" "er5" -> "dian3r",
// which the pinyin voice reads as one word with a light r.
bool joinErhua(std::string& previous, std::string_view syllable, char32_t c)
{
    // The previous syllable must be real pinyin, not a character copied through because no reading
    // was found.
    if (c != U'儿' || syllable != "er5" || !isSyllable(previous))
        return false;
    previous += 'r';
    return true;
}

// Characters of numbers as the normaliser writes them.
bool isNumberChar(char32_t c)
{
    return std::u32string_view(U"零〇一二三四五六七八九十百千万亿两点").find(c) != std::u32string_view::npos;
}

} // namespace

std::vector<std::size_t> MandarinReader::cut(const std::u32string& simplified, const std::u32string& original) const
{
    // Numbers go a character at a time, so that 一万一千 is not cut 一|万一|千;
    // what lies between them goes by the lexicons.
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    // Hands the stretch from start to end to the segmenter and moves start past it.
    auto cutWords = [&](std::size_t end) {
        if (end == start)
            return;
        const auto part =
            segmentWords(simplified.substr(start, end - start), original.substr(start, end - start), lexicon_, user_);
        lengths.insert(lengths.end(), part.begin(), part.end());
        start = end;
    };
    for (std::size_t i = 0; i < simplified.size();) {
        std::size_t end = i;
        while (end < simplified.size() && isNumberChar(simplified[end]))
            ++end;
        // Only runs of two or more number characters are split: in "三千个", 三 and 千 become lengths 1
        // and 1, and 个 goes to the segmenter; a lone 一 stays with its neighbours.
        if (end - i >= 2) {
            cutWords(i);
            lengths.insert(lengths.end(), end - i, 1);
            start = i = end;
        } else {
            // This skips both a lone number character and the character after it, leaving both in
            // the stretch that begins at start.
            i = end + 1;
        }
    }
    cutWords(simplified.size());
    return lengths;
}

std::vector<MandarinWord> MandarinReader::words(std::string_view utf8) const
{
    std::vector<Run> runs;
    bool inRun = false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(utf8, pos);
        // Any character that is not Han ends the current run; pos has already moved past it.
        if (classify(c) != CharClass::Han) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            runs.push_back({start, {}, {}, {}});
            inRun = true;
        }
        runs.back().original += c;
        runs.back().simplified += lexicon_.simplified(c);
        // ends records the byte after each character, so a word's from and to are taken straight
        // from it.
        runs.back().ends.push_back(pos);
    }
    std::vector<MandarinWord> words;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        std::size_t at = 0;
        for (const std::size_t length : cut(run.simplified, run.original)) {
            MandarinWord word;
            // A word at the run's start begins at the run's first byte; any other begins where the
            // previous character ends.
            word.from = at == 0 ? run.from : run.ends[at - 1];
            word.to = run.ends[at + length - 1];
            word.run = r;
            word.chars = run.simplified.substr(at, length);
            const std::string written = utf8Of(std::u32string_view(run.original).substr(at, length));
            const std::string key = utf8Of(word.chars);
            // The written form is looked up first, so a user entry in traditional characters wins
            // over one for the simplified key.
            const std::vector<std::string>* userReading = user_ ? user_->find(written) : nullptr;
            if (!userReading && user_)
                userReading = user_->find(key);
            if (userReading) {
                word.syllables = *userReading;
                word.user = true;
            } else if (const auto entry = lexicon_.find(key)) {
                word.syllables = splitSyllables(entry->pinyin);
            }
            // A word whose reading does not fit it character for character is read a character at a time.
            if (word.syllables.size() != length) {
                word.syllables.clear();
                for (const char32_t c : word.chars) {
                    const std::string one = utf8Of(std::u32string_view(&c, 1));
                    const auto entry = lexicon_.find(one);
                    const auto syllables = entry ? splitSyllables(entry->pinyin) : std::vector<std::string>{};
                    // A character without a single valid syllable keeps its original written form,
                    // which the pinyin voice reads as it is.
                    word.syllables.push_back(syllables.size() == 1 && isSyllable(syllables[0])
                                                 ? syllables[0]
                                                 : utf8Of(std::u32string_view(run.original).substr(at, 1)));
                }
            }
            words.push_back(std::move(word));
            at += length;
        }
    }
    // The tone changes run after the context rules, so they see the readings the rules chose.
    applyContextRules(words);
    applyToneChanges(words, lexicon_);
    return words;
}

std::string MandarinReader::pinyinText(std::string_view utf8, SourceMap* map) const
{
    const std::vector<MandarinWord> read = words(utf8);
    std::string out;
    std::string pending;         // the last syllable, held back so that a 儿 can join it
    std::size_t pendingFrom = 0; // where its word starts: a word's syllables are one part
    std::size_t copied = 0;
    // The held-back syllable is mapped at its place in out to the start of its word.
    auto flush = [&] {
        if (map && !pending.empty())
            map->add(out.size(), pendingFrom);
        out += pending;
        pending.clear();
    };
    // Text between words, each character a part of its own.
    auto copy = [&](std::string_view text, std::size_t from) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Only lead bytes (not 10xxxxxx continuation bytes) get an entry, so each character is
            // mapped once.
            if (map && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                map->add(out.size(), from + i);
            out += text[i];
        }
    };
    auto isAlnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (const MandarinWord& word : read) {
        if (word.from > copied) {
            flush();
            const std::string_view between = utf8.substr(copied, word.from - copied);
            // Keeps Latin letters and digits from running into a syllable: "hao3" followed by "ok"
            // becomes "hao3 ok".
            if (!out.empty() && isAlnum(out.back()) && isAlnum(between.front()))
                out += ' ';
            copy(between, copied);
            if (isAlnum(between.back()))
                out += ' ';
        }
        for (std::size_t i = 0; i < word.syllables.size(); ++i) {
            const std::string& syllable = word.syllables[i];
            // Built-in readings only; a joined 儿 adds no syllable and no map entry of its own.
            if (!pending.empty() && !word.user && joinErhua(pending, syllable, word.chars[i]))
                continue;
            // Syllables are written one behind, so each is flushed only when the next one shows
            // that no 儿 will join it.
            if (!pending.empty()) {
                flush();
                out += ' ';
            } else if (!out.empty() && isAlnum(out.back())) {
                out += ' ';
            }
            pending = syllable;
            // Every syllable of a word maps to the word's first byte.
            pendingFrom = word.from;
        }
        copied = word.to;
    }
    // The last held syllable is written, then any text after the last word.
    flush();
    copy(utf8.substr(copied), copied);
    // The map is closed with the total lengths of the output and the input.
    if (map)
        map->finish(out.size(), utf8.size());
    return out;
}

} // namespace msc
