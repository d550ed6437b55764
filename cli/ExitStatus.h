#pragma once

// The exit statuses of the command line, each for one kind of failure, as --help lists them.
enum ExitStatus : int {
    kExitSuccess = 0,
    kExitUsage = 2,         // an unknown option, a missing or wrong value, an unknown voice or file type
    kExitInput = 3,         // the text cannot be read, or holds nothing to say
    kExitEngine = 4,        // the engine library or the web voice cannot speak the text
    kExitOutput = 5,        // the output file cannot be written, or no sound device plays the speech
    kExitInterrupted = 130, // stopped by a signal (Ctrl+C); the output file stays as it was
};
