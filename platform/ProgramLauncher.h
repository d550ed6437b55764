#pragma once

#include <filesystem>

// Starts another program without waiting for it.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // False when the program could not be started.
    virtual bool startDetached(const std::filesystem::path& program) = 0;
};

class DetachedProgramLauncher final : public ProgramLauncher {
public:
    bool startDetached(const std::filesystem::path& program) override;
};
