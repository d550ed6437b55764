#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace msc {

// A user's pronunciation dictionary, lexicon.txt: UTF-8, one entry a line,
// the word, a tab, its pinyin with tone digits ("银行\tyin2 hang2"); '#'
// starts a comment line; blank lines are nothing. A line that cannot be read
// (no tab, not UTF-8, pinyin that is not one syllable with a tone digit for
// each character, a word too long) is skipped and counted.
class UserLexicon {
public:
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };

    // Opens without waiting (a pipe or a device is refused, never read) and
    // reads at most kLargestFile bytes.
    static UserLexicon read(const std::filesystem::path& file, Status& status);
    static UserLexicon parse(std::string_view text);

    // The syllables of a word the user listed; null when none.
    const std::vector<std::string>* find(std::string_view word) const;
    // Whether some listed word is longer than prefix and starts with it.
    bool extends(std::string_view prefix) const;
    std::size_t size() const { return entries_.size(); }
    std::size_t skippedLines() const { return skipped_; }

    static constexpr std::size_t kLargestFile = 4u << 20;
    static constexpr std::size_t kLongestWord = 32; // characters

private:
    std::map<std::string, std::vector<std::string>, std::less<>> entries_;
    std::size_t skipped_ = 0;
};

} // namespace msc
