#pragma once

#include "speech/SynthesisSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the program's arguments ask for. With none it is the window; a lone argument naming a regular file
// (as a desktop launcher passes one) is the window with that file imported; anything else is the command
// line, which needs no display.
enum class ProgramFace { Window, WindowWithFile, CommandLine };
ProgramFace ChooseFace(const std::vector<std::string>& arguments);

// The text file encodings --encoding names.
enum class InputEncoding { Utf8, Utf16Le, Utf16Be, Utf16, Gbk, Gb18030, Big5 };

struct CommandLineOptions {
    enum class Action { Speak, Pinyin, ListVoices, Help, Version };
    Action action = Action::Speak;
    // The TEXT argument, as given (its encoding is told as a file's is).
    std::optional<std::string> text;
    // -f: a file, or "-" for standard input. Without TEXT or -f the text comes from standard input.
    std::optional<std::filesystem::path> file;
    // -o: where the speech is written; without it, it is played.
    std::optional<std::filesystem::path> output;
    int engineType = 0; // 3: the web voice
    int voiceIndex = 0; // in the engine type's voice table
    int speed = 2;
    int volume = 2;
    int numberReading = 0;
    int backgroundSound = 0;
    std::optional<InputEncoding> encoding;
};

// The options, or the one-line reason (UTF-8) why they are no usage of the program.
struct ParsedCommandLine {
    CommandLineOptions options;
    std::string error;
    bool ok() const { return error.empty(); }
};

// arguments: the program's arguments without its own name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The window's choices that the options stand for, for the engine's session. The web voice's session
// is a Chinese voice's: it only tells where to cut the text.
SynthesisSettings CommandLineSynthesisSettings(const CommandLineOptions& options);
