/*
 * Holds the file as its text lines: reads scan them in order, and writes replace or insert single
 * lines, leaving comments, blank lines and other entries as they were. load fills the lines, value
 * and setValue work on them in memory, and nothing reaches the disk until save joins them with CR
 * LF.
 */
#include "app/IniFile.h"

#include "platform/AsciiText.h"
#include "platform/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>

namespace {

// The section name of a "[name]" line, or nullopt for other lines.
std::optional<std::string> sectionName(const std::string& line)
{
    const std::string text = trimmed(line);
    if (text.size() < 2 || text.front() != '[')
        return std::nullopt;
    // Anything after the closing bracket is ignored, so " [ Main ] x" names section "Main".
    const size_t close = text.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return trimmed(std::string_view(text).substr(1, close - 1));
}

bool isKeyLine(const std::string& line, const std::string& key)
{
    const size_t equals = line.find('=');
    // The key is the trimmed text before the first '=', so a value may itself contain '='.
    return equals != std::string::npos && equalsNoCase(trimmed(std::string_view(line).substr(0, equals)), key);
}

std::string unquote(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool needsQuotes(const std::string& value)
{
    if (value.empty())
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto quote = [](char c) { return c == '"' || c == '\''; };
    // Quotes are needed when the value's edges are blanks, or a matching quote pair that reading
    // would strip. E.g. the value "x", quotes included, is stored as ""x"", and unquote gives back
    // "x".
    return blank(value.front()) || blank(value.back())
        || (value.size() >= 2 && quote(value.front()) && value.back() == value.front());
}

} // namespace

IniFile IniFile::load(const std::filesystem::path& path, std::string* failure)
{
    IniFile file;
    // Only a regular file of a settings file's size is read: whatever else is planted at the name (a
    // pipe, a device, a link to /dev/zero) must neither hang the start nor fill the memory.
    const FileReadResult read = ReadRegularFile(path, kFileLimit);
    if (!read || read.cut) {
        // ENOENT is a missing file, which loads as an empty file with no failure message.
        if (failure != nullptr && read.error != ENOENT)
            *failure =
                read.cut ? path.string() + ": larger than " + std::to_string(kFileLimit) + " bytes" : read.reason;
        return file;
    }
    std::istringstream in(*read.bytes);
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR of a CR LF line end, which getline leaves on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        file.lines_.push_back(line);
    }
    return file;
}

std::string IniFile::value(const std::string& section, const std::string& key) const
{
    bool inSection = false;
    for (const std::string& line : lines_) {
        // Every section with a matching name is searched, and the first matching key wins.
        if (const std::optional<std::string> name = sectionName(line)) {
            inSection = equalsNoCase(*name, section);
            continue;
        }
        if (inSection && isKeyLine(line, key)) {
            std::string found = unquote(trimmed(std::string_view(line).substr(line.find('=') + 1)));
            if (found.size() > kValueCapacity)
                found.resize(kValueCapacity);
            return found;
        }
    }
    return {};
}

void IniFile::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string entry = key + "=" + (needsQuotes(value) ? "\"" + value + "\"" : value);
    std::optional<size_t> sectionEnd;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (const std::optional<std::string> name = sectionName(lines_[i])) {
            // Only the first matching section is edited, because the next header ends the search.
            if (inSection)
                break;
            inSection = equalsNoCase(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (isKeyLine(lines_[i], key)) {
            lines_[i] = entry;
            return;
        }
        // Trailing blank lines are not counted, so a new key lands right after the section's last
        // entry and the blank separators stay below it.
        if (!trimmed(lines_[i]).empty())
            sectionEnd = i + 1;
    }
    if (sectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    lines_.push_back("[" + section + "]");
    lines_.push_back(entry);
}

FileWriteResult IniFile::save(const std::filesystem::path& path) const
{
    std::ostringstream text;
    for (const std::string& line : lines_)
        text << line << "\r\n";
    return WriteWholeFile(path, text.str());
}
