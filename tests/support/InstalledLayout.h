#pragma once

#include "support/TempDir.h"

#include <filesystem>

// A prefix laid out as the package installs the program: <prefix>/bin for the program and
// <prefix>/lib/langque for its engine library, in a fresh directory of the test's.
class InstalledLayout {
public:
    InstalledLayout()
    {
        std::filesystem::create_directories(bin());
        std::filesystem::create_directories(lib());
    }

    std::filesystem::path prefix() const { return root_.path() / "usr"; }
    std::filesystem::path bin() const { return prefix() / "bin"; }
    std::filesystem::path lib() const { return prefix() / "lib" / "langque"; }

private:
    TempDir root_;
};
