#pragma once

#include <string>

// What --help prints (UTF-8, Chinese): the usage, every option, the argument rule and the exit statuses.
std::string CommandLineHelp();
// What --version prints.
std::string CommandLineVersion();
// What --list-voices prints: each engine type with its voice codes and names.
std::string VoiceListText();
