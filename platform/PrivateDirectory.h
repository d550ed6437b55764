#pragma once

#include <filesystem>

// A directory of this process's own inside a directory others can write (the temporary directory),
// for files that nobody else may hold, replace or block by planting something at their name. It is
// made on first use as "langque-" and six random characters, readable by its owner only, and removed
// with everything in it when this object goes. While the process lives the directory is locked;
// unlocked ones of this user that a killed process left behind are removed when a new one is made.
class PrivateDirectory {
public:
    explicit PrivateDirectory(std::filesystem::path parent);
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    // The directory, made if need be; empty when it cannot be made.
    const std::filesystem::path& path();

private:
    std::filesystem::path parent_;
    std::filesystem::path path_;
    int lock_ = -1;
};
