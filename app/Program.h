#pragma once

#include "app/IniFile.h"
#include "app/OptionCatalogue.h"
#include "app/SettingsFile.h"
#include "online/VersionCheck.h"
#include "speech/WebVoiceRoute.h"

#include <filesystem>
#include <functional>
#include <optional>

class Dialogs;
struct OutsideHosts;
class MainWindow;
class ProgramPaths;
class SpeechSynthesis;
struct ProgramState;

// Start-up and shut-down: what runs when the main window has been created and when it is asked to close.
class Program {
public:
    Program(ProgramState& state, MainWindow& window, SpeechSynthesis& speech, Dialogs& dialogs,
            const ProgramPaths& paths, const OutsideHosts& hosts);

    // Shows the update window modally; false when the program is to end. Given one, start-up starts the
    // version check; without one there is none.
    void setUpdateWindowOpener(std::function<bool()> open) { openUpdateWindow_ = std::move(open); }

    // Puts the window where it was last time, before it is shown.
    void PlaceWindow();
    // Returns at once: the version check runs in the background, and its notices and the update window
    // come when the service has answered; an update window that ends the program closes the main window.
    void OnMainWindowCreated();
    // Withdraws the version check and a web voice request still waiting; always lets the window close.
    void OnMainWindowCloseQuery();

    OptionCatalogue& catalogue() { return catalogue_; }
    const SettingsFile& settings() const { return settings_; }
    const VersionCheck& versionCheck() const { return versionCheck_; }
    const WebVoiceRoute& webRoute() const { return web_; }

private:
    void setWindowTitle();

    ProgramState& state_;
    MainWindow& window_;
    SpeechSynthesis& speech_;
    OptionCatalogue catalogue_;
    SettingsFile settings_;
    WebVoiceRoute web_;
    VersionCheck versionCheck_;
    std::function<bool()> openUpdateWindow_;
    // The layout's caption, the product name until the service names one.
    std::string layoutCaption_;
    bool installedCopy_ = false;
    // Read once at start-up, by whichever needs it first.
    std::optional<IniFile> stored_;
};
