#pragma once

#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/ProgramState.h"
#include "net/OutsideHosts.h"
#include "speech/SpeechSynthesis.h"

class Browser;
class Clipboard;
class Dialogs;
class MediaCommands;
class ProgramPaths;
class WavPlayer;

// What the program runs on: the desktop's adapters (the real ones in main(), recording ones in the
// tests and benchmarks), where it lives, how it binds the engine, and its outside hosts.
struct ProgramSurroundings {
    Dialogs& dialogs;
    Browser& browser;
    Clipboard& clipboard;
    WavPlayer& wavPlayer;
    MediaCommands& media;
    const ProgramPaths& paths;
    SpeechSynthesis::Options speechOptions;
    OutsideHosts hosts;
};

// The program's objects and their wiring, made in this one place for main() and for the tests: the
// state, the main window, the engine binding and the start-up and close around them.
struct ProgramGraph {
    explicit ProgramGraph(const ProgramSurroundings& surroundings);

    ProgramState state;
    MainWindow window;
    SpeechSynthesis speech;
    Program program;
};
