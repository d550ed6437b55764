#pragma once

#include "platform/ProgramPaths.h"

// The paths of this process and user: the running program's directory, $TMPDIR (or /tmp where
// that names no usable directory), $XDG_CONFIG_HOME/langque (or ~/.config/langque), $HOME.
class SystemPaths final : public ProgramPaths {
public:
    // An empty programDirectory stands for the running program's own. The layout is read here, once.
    explicit SystemPaths(std::filesystem::path programDirectory = {});

    std::filesystem::path programDirectory() const override { return programDirectory_; }
    bool installedCopy() const override { return installed_; }
    std::vector<std::filesystem::path> libraryDirectories() const override { return libraryDirectories_; }
    std::filesystem::path temporaryDirectory() const override;
    std::filesystem::path userConfigDirectory() const override;
    std::filesystem::path exportDirectory() const override;

    // The directory of the running program, from /proc/self/exe; empty when that cannot be read.
    static std::filesystem::path runningProgramDirectory();

private:
    std::filesystem::path programDirectory_;
    bool installed_ = false;
    std::vector<std::filesystem::path> libraryDirectories_;
};
