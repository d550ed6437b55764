#include "app/Program.h"

#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "app/ProgramState.h"
#include "app/WindowPlacement.h"
#include "net/OutsideHosts.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCodec.h"
#include "speech/SpeechSynthesis.h"

#include <QPushButton>

namespace {

constexpr int kMajorVersion = 2;
constexpr int kMinorVersion = 1;
constexpr int kSoftwareId = 32;

} // namespace

Program::Program(ProgramState& state, MainWindow& window, SpeechSynthesis& speech, Dialogs& dialogs,
                 const ProgramPaths& paths)
    : state_(state), window_(window), speech_(speech), catalogue_(window.optionLists(), state.voiceList),
      settings_(window, dialogs, paths, [&window] { window.UpdateCharCount(); }),
      web_(state.speech, window, speech.media(), OutsideHosts::current().webTts, paths.temporaryDirectory())
{
    speech_.setWebRoute([this] { web_.SynthesizeViaWeb(); });
    QObject::connect(window.defaultsButton(), &QPushButton::clicked, &window,
                     [this] { catalogue_.ApplyDefaultOptions(); });
    QObject::connect(window.startButton(), &QPushButton::clicked, &window, [this] { speech_.StartSynthesis(); });
    QObject::connect(window.stopButton(), &QPushButton::clicked, &window, [this] { speech_.StopPlayback(); });
    QObject::connect(window.saveButton(), &QPushButton::clicked, &window, [this] { speech_.ExportSpeech(); });
    window.setCloseQuery([this] { OnMainWindowCloseQuery(); });
}

void Program::PlaceWindow()
{
    stored_ = settings_.ReadSettings();
    WindowPlacement::restore(window_, *stored_);
}

bool Program::OnMainWindowCreated()
{
    state_.SoftwareId = kSoftwareId;
    state_.LocalVersion = std::to_string(kMajorVersion) + "." + std::to_string(kMinorVersion);
    if (checkForUpdate_ && !checkForUpdate_())
        return false;
    setWindowTitle();
    // The option lists and the settings load inside the engine set-up, so they are ready whatever the engine does.
    speech_.SetUpSpeechSdk([this] {
        const IniFile stored = stored_ ? *stored_ : settings_.ReadSettings();
        catalogue_.FillOptionLists([&] { settings_.LoadSettings(stored); },
                                   [&] { SettingsFile::LoadComboSelections(window_, stored); });
    });
    return true;
}

void Program::OnMainWindowCloseQuery()
{
    // Stops a run in progress, ends the session with "正常关闭", and finalises only when that end succeeded.
    speech_.ShutDown();
    settings_.SaveSettings();
}

void Program::setWindowTitle()
{
    if (state_.online.productInfo.sname.empty())
        state_.online.productInfo.sname = fromQString(window_.windowTitle());
    window_.setWindowTitle(toQString(state_.online.productInfo.sname + "V" + state_.LocalVersion));
}
