#pragma once

#include "app/IniFile.h"
#include "app/OptionCatalogue.h"
#include "app/SettingsFile.h"
#include "speech/WebVoiceRoute.h"

#include <filesystem>
#include <functional>
#include <optional>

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

    // The version check of start-up: true when start-up is to go on, false when the program is to end.
    // Without one, start-up goes straight on.
    void setUpdateCheck(std::function<bool()> check) { checkForUpdate_ = std::move(check); }

    // Puts the window where it was last time, before it is shown.
    void PlaceWindow();
    // Runs to completion before the window handles any input. False when the update window ended the
    // program: the rest of start-up does not run and nothing is saved.
    bool OnMainWindowCreated();
    // Always lets the window close.
    void OnMainWindowCloseQuery();

    OptionCatalogue& catalogue() { return catalogue_; }
    const SettingsFile& settings() const { return settings_; }

private:
    void setWindowTitle();

    ProgramState& state_;
    MainWindow& window_;
    SpeechSynthesis& speech_;
    OptionCatalogue catalogue_;
    SettingsFile settings_;
    WebVoiceRoute web_;
    std::function<bool()> checkForUpdate_;
    // Read once at start-up, by whichever needs it first.
    std::optional<IniFile> stored_;
};
