#pragma once

#include <filesystem>

// The places the program keeps its files, picked once by the composition root.
class ProgramPaths {
public:
    virtual ~ProgramPaths() = default;

    // The run directory: the program, its engine library and config.ini; what an update writes.
    virtual std::filesystem::path programDirectory() const = 0;
    // A directory that exists and can be written, shared with other users: files there are
    // written with FileWriteOptions::sharedDirectory.
    virtual std::filesystem::path temporaryDirectory() const = 0;
    // The user's own settings directory, for when the run directory cannot be written.
    virtual std::filesystem::path userConfigDirectory() const = 0;
};
