#pragma once

#include <string>
#include <vector>

struct OutsideHosts;
class ProgramPaths;

// The command-line face: takes the options, speaks the text into a file or the sound output, or prints
// its reading, and returns the exit status (cli/ExitStatus.h). Results go to standard output, messages
// (one line each, Chinese) to standard error. It creates no widget and needs no display.
// arguments: the program's arguments without its own name; hosts: as the window reads them (the web voice's).
int RunCommandLine(const std::vector<std::string>& arguments, const ProgramPaths& paths, const OutsideHosts& hosts);
