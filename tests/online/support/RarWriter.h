#pragma once

#include <string>
#include <vector>

// Stored (uncompressed) RAR archives written from the published formats, for the installer's tests:
// no RAR tool is packaged for this system.
struct RarEntry {
    enum class Kind { File, Directory, Symlink };
    std::string name; // as stored: "/" or "\" separated, UTF-8
    std::string data; // the file's bytes, or a link's target
    Kind kind = Kind::File;
};

// RAR 4 (format 2.9): marker, archive header, one file header with its data per entry, end block.
std::string rar4Archive(const std::vector<RarEntry>& entries);
// RAR 5: signature, main header, one file header with its data per entry, end of archive header.
std::string rar5Archive(const std::vector<RarEntry>& entries);

std::string rarArchive(int version, const std::vector<RarEntry>& entries);
