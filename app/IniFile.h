#pragma once

#include "platform/FileWriter.h"

#include <filesystem>
#include <string>
#include <vector>

// A GBK INI file with the observable behaviour of the Windows profile routines for the values this
// program stores: section and key names compared without regard to ASCII case, blanks around names
// and values ignored, one pair of matching quotes around a value removed, sections and keys created
// when missing, an existing key's value replaced in place.
class IniFile {
public:
    // Values are read with this capacity; longer ones are cut.
    static constexpr size_t kValueCapacity = 10240;

    // The most a settings file is read to: far more than the values this program stores.
    static constexpr size_t kFileLimit = size_t{1} << 20;

    // A missing or unreadable file is an empty one. Anything but a regular file of at most kFileLimit
    // bytes is not read; failure then says why (UTF-8). A missing file is no failure.
    static IniFile load(const std::filesystem::path& path, std::string* failure = nullptr);

    std::string value(const std::string& section, const std::string& key) const;
    // A value whose edges would be lost to the blank and quote rules is written inside quotes.
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    // Replaces the whole file at once (a link at path is kept and its file written); on failure the
    // old file stays as it was and the result says why.
    FileWriteResult save(const std::filesystem::path& path) const;

private:
    std::vector<std::string> lines_;
};
