#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msc {

// The built-in Mandarin word lexicon (data/mandarin.lex, made by
// scripts/make-mandarin-lexicon.js): words in simplified characters with
// their readings (pinyin with tone digits, one syllable a character) and
// frequencies, and a map from traditional to simplified characters. The file
// is mapped, not copied; keys are found by binary search.
class MandarinLexicon {
public:
    struct Entry {
        std::string_view pinyin; // "yin2 hang2"
        std::uint32_t weight;    // frequency * 1e12, at least 1
    };

    // Nothing when the file is missing, larger than kLargestFile, or not a
    // lexicon. Lines that do not parse are skipped.
    static std::shared_ptr<const MandarinLexicon> load(const std::filesystem::path& file);
    // The same from text held in memory (tests, fuzzing).
    static std::shared_ptr<const MandarinLexicon> fromText(std::string text);

    // The lexicon beside the library's own file (or the program that holds
    // the engine), loaded once for the life of the process; null when none.
    static std::shared_ptr<const MandarinLexicon> besideLibrary();
    static constexpr const char* kFileName = "mandarin.lex";

    ~MandarinLexicon();
    MandarinLexicon(const MandarinLexicon&) = delete;
    MandarinLexicon& operator=(const MandarinLexicon&) = delete;

    std::optional<Entry> find(std::string_view word) const;
    // Whether some word is longer than prefix and starts with it.
    bool extends(std::string_view prefix) const;
    // The simplified form of a traditional character, or c itself.
    char32_t simplified(char32_t c) const;
    // The natural logarithm of the sum of all weights.
    double logTotal() const { return logTotal_; }
    std::size_t size() const { return words_.size(); }

    static constexpr std::size_t kLargestFile = 64u << 20;

private:
    MandarinLexicon() = default;
    bool index();
    std::string_view keyAt(std::uint32_t line) const;

    std::string owned_;
    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::string_view data_;
    std::vector<std::uint32_t> words_;       // offsets of the word lines, sorted by key
    std::vector<std::uint32_t> traditional_; // offsets of the traditional lines, sorted by key
    double logTotal_ = 0;
};

} // namespace msc
