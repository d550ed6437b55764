#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Everything the update writes lands in the run directory.

enum class InstallStatus {
    Installed,
    ChecksumFailed, // the package differs from the announced SHA-256; it has been deleted
    MoveFailed,     // the download could not be moved to the package's name
    UnpackFailed,   // the archive was refused or could not be unpacked completely; it is kept, nothing unpacked stays
};

// The most a package may hold: entries, and bytes once unpacked. Far beyond this program's own
// package; a package beyond either is refused before anything is written.
inline constexpr std::size_t kMostPackageEntries = 10000;
inline constexpr std::uint64_t kMostPackageBytes = std::uint64_t{1} << 30;

struct InstallOutcome {
    InstallStatus status = InstallStatus::Installed;
    std::filesystem::path package;                // where the package was put
    std::filesystem::path newProgram;             // the program to start; empty when the package names none
    std::vector<std::filesystem::path> installed; // every file the install created or replaced
    // Entries left in the package: links, junctions, copies of other entries, devices, and names no
    // file may have (line breaks and other control characters, bytes that are no UTF-8). As the
    // archive names them (UTF-8), each unusable byte shown as "?".
    std::vector<std::string> skipped;
    std::string problem; // why an unpack failed, for people reading code and tests; empty otherwise
};

// The GBK message for a failed install; empty for Installed.
std::string installErrorText(const InstallOutcome& outcome);

// The name the package takes in the run directory: the base name of packageFileName (GBK; either slash
// separates) in the file system's encoding, UTF-8, with control characters made "_"; "temp.rar" when
// nothing usable is left.
std::string packageBaseName(const std::string& packageFileName);

// The GBK message that lists what an install left in the package; empty when it left nothing.
std::string skippedEntriesText(const InstallOutcome& outcome);

// The new program for a package name: for "xyz.rar" the extracted "xyz", for "xyz.exe" the package
// itself, nothing for any other extension (the comparison is exact: "RAR" is not "rar").
std::filesystem::path newProgramFor(const std::filesystem::path& package);

// Lower-case hex SHA-256 of the file; empty when it cannot be read.
std::string fileSha256(const std::filesystem::path& file);

struct Extraction {
    bool complete = false;
    std::vector<std::filesystem::path> installed;
    std::vector<std::string> skipped;
    std::string problem;
};

// Unpacks every regular file entry of a RAR archive (RAR 4 or RAR 5) flat into destination by its base
// name, all or nothing. The archive is checked first: its headers must all be read, it may hold at most
// kMostPackageEntries entries and kMostPackageBytes once unpacked, and every stored entry's data must
// match its CRC-32 (the archive library checks only what it decompresses). Each file is then written
// under a fresh name and, once every one is complete, renamed over its target: an existing file is
// replaced by a new one, never rewritten in place, and a failure leaves the destination as it was.
// Directories are not made; links, redirections, devices and unusable names are skipped and listed.
Extraction ExtractPackage(const std::filesystem::path& archive, const std::filesystem::path& destination);

// Checks the download against expectedSha256 (64 hex digits; anything else means no check), moves it to
// the package name, unpacks a RAR package (then deletes it) and makes the new program executable.
InstallOutcome InstallPackage(const std::filesystem::path& download, const std::filesystem::path& updateDirectory,
                              const std::string& packageFileName, const std::string& expectedSha256);

// The old program is removed unless it is one of the files the update has just installed.
bool shouldDeleteOldVersion(const std::filesystem::path& oldProgram, const InstallOutcome& outcome);
