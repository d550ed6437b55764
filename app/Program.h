#pragma once

#include "app/OptionCatalogue.h"
#include "app/SettingsFile.h"
#include "speech/WebVoiceRoute.h"

class Dialogs;
class MainWindow;
class ProgramPaths;
class SpeechSynthesis;
struct ProgramState;

// Start-up and shut-down: what runs when the main window has been created and when it is asked to close.
class Program {
public:
    Program(ProgramState& state, MainWindow& window, SpeechSynthesis& speech, Dialogs& dialogs,
            const ProgramPaths& paths);

    // Runs to completion before the window handles any input.
    void OnMainWindowCreated();
    // Always lets the window close.
    void OnMainWindowCloseQuery();

    OptionCatalogue& catalogue() { return catalogue_; }
    const SettingsFile& settings() const { return settings_; }
    const ProgramPaths& paths() const { return paths_; }

private:
    void setWindowTitle();

    ProgramState& state_;
    MainWindow& window_;
    SpeechSynthesis& speech_;
    const ProgramPaths& paths_;
    OptionCatalogue catalogue_;
    SettingsFile settings_;
    WebVoiceRoute web_;
};
