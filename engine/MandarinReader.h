#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "MandarinWord.h"
#include "SourceMap.h"

namespace msc {

class MandarinLexicon;
class UserLexicon;

// The Mandarin reading layer: a text's runs of Chinese characters cut into
// words (WordSegmenter.h), each word given its reading from the user's
// lexicon, then the built-in one, context rules for characters with more than
// one reading (PolyphoneRules.h), then the tone changes (ToneSandhi.h).
// Traditional characters are read as their simplified forms.
class MandarinReader {
public:
    // The lexicons must outlive the reader; user may be null.
    MandarinReader(const MandarinLexicon& lexicon, const UserLexicon* user) : lexicon_(lexicon), user_(user) {}

    // The words of a UTF-8 text with their readings. What lies between runs
    // of Chinese characters is no word.
    std::vector<MandarinWord> words(std::string_view utf8) const;

    // The text for the pinyin voice: each word's syllables with tone digits,
    // words apart by a space, a character the lexicons lack left as it is, and
    // everything between runs (punctuation, spaces) as written. 儿 after a
    // syllable of its word, or after the word before, joins it (dian3r).
    // With a map, it receives where each word and character came from: all
    // syllables of a word from the word's start.
    std::string pinyinText(std::string_view utf8, SourceMap* map = nullptr) const;

private:
    // The lengths of the words of one run.
    std::vector<std::size_t> cut(const std::u32string& simplified, const std::u32string& original) const;

    const MandarinLexicon& lexicon_;
    const UserLexicon* user_;
};

} // namespace msc
