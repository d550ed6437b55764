/*
 * Indexes a line-based lexicon that is either mapped from a file or held in owned_. index() checks
 * the header line and records the byte offset of every usable word line and, after the section
 * marker, every traditional-character line; keys must rise strictly. Lookups binary-search these
 * offsets and read each key out of data_ on every comparison, so Entry views stay valid only while
 * the lexicon lives. besideLibrary() loads the file next to this code's own binary once for the
 * whole process.
 */
#include "MandarinLexicon.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Utf8.h"

namespace msc {

namespace {

constexpr std::string_view kMagic = "#langque mandarin lexicon 1\n";
constexpr std::string_view kTraditionalSection = "%traditional";

// The line from offset up to its newline; a last line without a newline runs to the end of data.
std::string_view lineAt(std::string_view data, std::uint32_t offset)
{
    const std::size_t end = data.find('\n', offset);
    return data.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset);
}

// Fields are tab-separated; with "k\tv\t7", index 1 gives "v", and an index past the last field
// gives an empty view.
std::string_view field(std::string_view line, int index)
{
    for (int i = 0; i < index; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return {};
        line.remove_prefix(tab + 1);
    }
    return line.substr(0, line.find('\t'));
}

// At most 9 digits, so the value fits in 32 bits; "0" is raised to 1, so every word keeps some
// weight.
std::optional<std::uint32_t> parseWeight(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return std::max<std::uint32_t>(value, 1);
}

// A marker in this library's own code, whose file dladdr names.
void marker()
{
}

} // namespace

MandarinLexicon::~MandarinLexicon()
{
    // Only load() maps; lexicons from fromText() have nothing to unmap.
    if (mapped_)
        munmap(mapped_, mappedSize_);
}

std::shared_ptr<const MandarinLexicon> MandarinLexicon::load(const std::filesystem::path& file)
{
    // Never waits on a pipe or a device: only a regular file of bounded size is mapped.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
        && static_cast<std::size_t>(status.st_size) <= kLargestFile;
    void* mapped =
        regular ? mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED)
        return nullptr;
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<MandarinLexicon> lexicon(new MandarinLexicon);
    lexicon->mapped_ = mapped;
    lexicon->mappedSize_ = static_cast<std::size_t>(status.st_size);
    lexicon->data_ = std::string_view(static_cast<const char*>(mapped), lexicon->mappedSize_);
    if (!lexicon->index())
        return nullptr;
    return lexicon;
}

std::shared_ptr<const MandarinLexicon> MandarinLexicon::fromText(std::string text)
{
    if (text.size() > kLargestFile)
        return nullptr;
    std::shared_ptr<MandarinLexicon> lexicon(new MandarinLexicon);
    lexicon->owned_ = std::move(text);
    // The view into owned_ stays valid because the lexicon can be neither copied nor moved.
    lexicon->data_ = lexicon->owned_;
    if (!lexicon->index())
        return nullptr;
    return lexicon;
}

std::shared_ptr<const MandarinLexicon> MandarinLexicon::besideLibrary()
{
    static std::once_flag once;
    // Allocated on the heap and never freed; call_once makes concurrent first calls wait, and a
    // failed load stays null for the life of the process.
    static std::shared_ptr<const MandarinLexicon>* lexicon = new std::shared_ptr<const MandarinLexicon>;
    std::call_once(once, [] {
        Dl_info info{};
        // dladdr on a function in this code names the shared object or executable that holds it.
        if (dladdr(reinterpret_cast<void*>(&marker), &info) == 0 || !info.dli_fname)
            return;
        const std::filesystem::path self(info.dli_fname);
        *lexicon = load(self.parent_path() / kFileName);
    });
    return *lexicon;
}

bool MandarinLexicon::index()
{
    if (!data_.starts_with(kMagic))
        return false;
    double total = 0;
    bool traditional = false;
    std::size_t pos = 0;
    while (pos < data_.size()) {
        // Offsets fit in 32 bits because kLargestFile is 64 MiB.
        const auto offset = static_cast<std::uint32_t>(pos);
        const std::string_view line = lineAt(data_, offset);
        pos += line.size() + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line == kTraditionalSection) {
            traditional = true;
            continue;
        }
        const std::string_view key = field(line, 0);
        const std::string_view value = field(line, 1);
        // Lines with missing fields or invalid UTF-8 are skipped rather than failing the file.
        if (key.empty() || value.empty() || !isValidUtf8(line))
            continue;
        auto& keys = traditional ? traditional_ : words_;
        // Binary search needs the order the generator wrote; anything else is not this file.
        if (!keys.empty() && keyAt(keys.back()) >= key)
            return false;
        if (!traditional) {
            // Only word lines carry weights; a word line whose weight does not parse is left out
            // of the index altogether.
            const auto weight = parseWeight(field(line, 2));
            if (!weight)
                continue;
            total += *weight;
        }
        keys.push_back(offset);
    }
    logTotal_ = std::log(std::max(total, 1.0));
    // A file with only traditional lines, or no lines at all, is not a lexicon.
    return !words_.empty();
}

std::string_view MandarinLexicon::keyAt(std::uint32_t line) const
{
    return field(lineAt(data_, line), 0);
}

std::optional<MandarinLexicon::Entry> MandarinLexicon::find(std::string_view word) const
{
    const auto it = std::lower_bound(words_.begin(), words_.end(), word,
                                     [&](std::uint32_t line, std::string_view key) { return keyAt(line) < key; });
    if (it == words_.end() || keyAt(*it) != word)
        return std::nullopt;
    const std::string_view line = lineAt(data_, *it);
    return Entry{field(line, 1), parseWeight(field(line, 2)).value_or(1)};
}

bool MandarinLexicon::extends(std::string_view prefix) const
{
    // upper_bound skips an exact match of prefix, so only longer keys count: with the words "ab"
    // and "abc", the prefix "ab" lands on "abc" and gives true.
    auto it = std::upper_bound(words_.begin(), words_.end(), prefix,
                               [&](std::string_view key, std::uint32_t line) { return key < keyAt(line); });
    return it != words_.end() && keyAt(*it).starts_with(prefix);
}

char32_t MandarinLexicon::simplified(char32_t c) const
{
    // The key is built as UTF-8 so that it compares byte for byte with the file's keys.
    std::string key;
    appendUtf8(key, c);
    const auto it = std::lower_bound(traditional_.begin(), traditional_.end(), std::string_view(key),
                                     [&](std::uint32_t line, std::string_view k) { return keyAt(line) < k; });
    if (it == traditional_.end() || keyAt(*it) != key)
        return c;
    const std::string_view value = field(lineAt(data_, *it), 1);
    std::size_t pos = 0;
    // Only the value's first character is taken.
    return nextCodePoint(value, pos);
}

} // namespace msc
