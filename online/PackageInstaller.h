#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Everything the update writes lands in the run directory.

enum class InstallStatus {
    Installed,
    ChecksumFailed, // the package differs from the announced SHA-256; it has been deleted
    MoveFailed,     // the download could not be moved to the package's name
    UnpackFailed,   // the archive could not be unpacked completely; it is kept
};

struct InstallOutcome {
    InstallStatus status = InstallStatus::Installed;
    std::filesystem::path package;                // where the package was put
    std::filesystem::path newProgram;             // the program to start; empty when the package names none
    std::vector<std::filesystem::path> installed; // every file the install created or replaced
};

// The GBK message for a failed install; empty for Installed.
std::string installErrorText(const InstallOutcome& outcome);

// The name the package takes in the run directory: the base name of packageFileName (either slash
// separates), "temp.rar" when nothing usable is left.
std::string packageBaseName(const std::string& packageFileName);

// The new program for a package name: for "xyz.rar" the extracted "xyz", for "xyz.exe" the package
// itself, nothing for any other extension (the comparison is exact: "RAR" is not "rar").
std::filesystem::path newProgramFor(const std::filesystem::path& package);

// Lower-case hex SHA-256 of the file; empty when it cannot be read.
std::string fileSha256(const std::filesystem::path& file);

// Unpacks every file entry of a RAR archive (RAR 4 or RAR 5) flat into destination by its base name.
// An existing file is replaced by a new one, never rewritten in place; links, devices and directories are
// not created. Returns false when the archive cannot be read completely; installed lists what was written.
bool ExtractPackage(const std::filesystem::path& archive, const std::filesystem::path& destination,
                    std::vector<std::filesystem::path>& installed);

// Checks the download against expectedSha256 (64 hex digits; anything else means no check), moves it to
// the package name, unpacks a RAR package (then deletes it) and makes the new program executable.
InstallOutcome InstallPackage(const std::filesystem::path& download, const std::filesystem::path& runDirectory,
                              const std::string& packageFileName, const std::string& expectedSha256);

// The old program is removed unless it is one of the files the update has just installed.
bool shouldDeleteOldVersion(const std::filesystem::path& oldProgram, const InstallOutcome& outcome);
