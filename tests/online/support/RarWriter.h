#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Stored (uncompressed) RAR archives written from the published formats, for the installer's tests:
// no RAR tool is packaged for this system.
struct RarEntry {
    // The redirections after Symlink exist in RAR 5 only (a RAR 4 archive gets a symbolic link).
    enum class Kind { File, Directory, Symlink, Junction, HardLink, FileCopy };
    std::string name; // as stored: "/" or "\" separated, UTF-8
    std::string data; // the file's bytes, or a redirection's target
    Kind kind = Kind::File;
    // The unpacked size the header states, when it is to differ from the data's.
    std::optional<std::uint32_t> statedSize = std::nullopt;
};

// RAR 4 (format 2.9): marker, archive header, one file header with its data per entry, end block.
std::string rar4Archive(const std::vector<RarEntry>& entries);
// RAR 5: signature, main header, one file header with its data per entry, end of archive header.
std::string rar5Archive(const std::vector<RarEntry>& entries);

std::string rarArchive(int version, const std::vector<RarEntry>& entries);
