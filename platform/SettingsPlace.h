#pragma once

#include "platform/ProgramPaths.h"

#include <filesystem>

// Where the settings file lives, for the window and the command line alike; the user's pronunciation
// dictionary (lexicon.txt) lies beside it. The program's directory when it can be written and is no
// installed copy's; otherwise the user's config directory.
struct SettingsPlace {
    std::filesystem::path saved; // config.ini where it is saved
    std::filesystem::path other; // the other place: the user's file when saved is beside the program, and the reverse
    bool programDirectoryWritable = false; // and no installed copy's
    bool besideWritable = true;            // false for an installed copy: the file beside the program is never written
};

SettingsPlace FindSettingsPlace(const ProgramPaths& paths);
