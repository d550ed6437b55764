/*
 * Loads the user's pronunciation list into a map ordered by word bytes, from word to syllables.
 * read checks and bounds the file, then hands its bytes to parse. parse keeps a line only when its
 * syllable count equals the word's character count, and counts the other lines in skipped_. find
 * gives exact lookups. extends relies on the map's order to tell whether some longer word starts
 * with a given prefix.
 */
#include "UserLexicon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Pinyin.h"
#include "Utf8.h"

namespace msc {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text)
{
    // '\r' is blank so that lines ending in CRLF parse like LF lines.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t characterCount(std::string_view utf8)
{
    std::size_t count = 0;
    // nextCodePoint always moves pos forward, so this loop ends even on bad bytes.
    for (std::size_t pos = 0; pos < utf8.size(); ++count)
        nextCodePoint(utf8, pos);
    return count;
}

} // namespace

UserLexicon UserLexicon::read(const std::filesystem::path& file, Status& status)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then refuses anything
    // that is not a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Missing is reported on its own so that a caller can treat an absent file as an empty
        // one; every other open failure is Unreadable.
        status = errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
        return {};
    }
    struct stat info {};
    std::string text;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status = Status::NotRegular;
    } else if (static_cast<std::size_t>(info.st_size) > kLargestFile) {
        status = Status::TooLarge;
    } else {
        status = Status::Read;
        // The size may change under us: read no more than the limit, whatever the file has grown to.
        text.resize(kLargestFile + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                status = Status::Unreadable;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        // The file grew during reading: TooLarge, even though fstat found it small enough.
        if (got > kLargestFile)
            status = Status::TooLarge;
    }
    ::close(fd);
    // Any status other than Read gives an empty lexicon with a skipped count of 0.
    return status == Status::Read ? parse(text) : UserLexicon{};
}

UserLexicon UserLexicon::parse(std::string_view text)
{
    UserLexicon lexicon;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        // A last line without '\n' gets npos, clamped to the text's end; the clamp on the next
        // line keeps remove_prefix within bounds.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // Lines are trimmed first, so an indented '#' also marks a comment.
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string_view word = trimmed(line.substr(0, tab));
        std::optional<std::vector<std::string>> syllables;
        // "银行\tyin2 hang2" has 2 characters and 2 syllables and is kept; "银行\tyin2" is counted as
        // skipped.
        if (tab != std::string_view::npos && !word.empty() && isValidUtf8(line) && characterCount(word) <= kLongestWord)
            syllables = parsePinyin(trimmed(line.substr(tab + 1)));
        if (!syllables || syllables->size() != characterCount(word)) {
            ++lexicon.skipped_;
            continue;
        }
        // A later line for the same word replaces the earlier one, as in any list a person edits.
        lexicon.entries_[std::string(word)] = std::move(*syllables);
    }
    return lexicon;
}

const std::vector<std::string>* UserLexicon::find(std::string_view word) const
{
    const auto it = entries_.find(word);
    return it == entries_.end() ? nullptr : &it->second;
}

bool UserLexicon::extends(std::string_view prefix) const
{
    // upper_bound passes over an exact entry equal to prefix, and every key that extends prefix
    // sorts right after it. With 银行 and 银行家 listed, extends("银行") is true and extends("银行家") is
    // false.
    const auto it = entries_.upper_bound(prefix);
    return it != entries_.end() && std::string_view(it->first).starts_with(prefix);
}

} // namespace msc
