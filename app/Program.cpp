#include "app/Program.h"

#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "app/ProgramState.h"
#include "app/WindowPlacement.h"
#include "net/OutsideHosts.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCodec.h"
#include "speech/SdkSetUp.h"
#include "speech/SpeechSynthesis.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kMajorVersion = 2;
constexpr int kMinorVersion = 1;
constexpr int kSoftwareId = 32;

} // namespace

Program::Program(ProgramState& state, MainWindow& window, SpeechSynthesis& speech, Dialogs& dialogs,
                 const ProgramPaths& paths, const OutsideHosts& hosts)
    : state_(state), window_(window), speech_(speech), catalogue_(window.optionLists(), state.voiceList),
      settings_(window, dialogs, paths, [&window] { window.UpdateCharCount(); }),
      web_(state.speech, window, speech.media(), hosts.webTts, paths.temporaryDirectory(), speech.soundOutput()),
      versionCheck_(state.online, dialogs, productInfoEndpoint(hosts.productInfo)),
      layoutCaption_(fromQString(window.windowTitle())), installedCopy_(paths.installedCopy())
{
    speech_.setWebRoute([this] { web_.SynthesizeViaWeb(); });
    QObject::connect(window.defaultsButton(), &QPushButton::clicked, &window,
                     [this] { catalogue_.ApplyDefaultOptions(); });
    QObject::connect(window.startButton(), &QPushButton::clicked, &window, [this] { speech_.StartSynthesis(); });
    QObject::connect(window.stopButton(), &QPushButton::clicked, &window, [this] {
        web_.CancelWait();
        speech_.StopPlayback();
    });
    QObject::connect(window.saveButton(), &QPushButton::clicked, &window, [this] { speech_.ExportSpeech(); });
    QObject::connect(window.pauseButton(), &QPushButton::clicked, &window, [this] { speech_.PauseOrResumePlayback(); });
    // An edit takes the marks of what is heard away: the text no longer matches the sound.
    QObject::connect(window.textBox(), &QPlainTextEdit::textChanged, &window, [this] { speech_.ForgetHeardText(); });
    window.setCloseQuery([this] { OnMainWindowCloseQuery(); });
}

void Program::PlaceWindow()
{
    stored_ = settings_.ReadSettings();
    WindowPlacement::restore(window_, *stored_);
}

void Program::OnMainWindowCreated()
{
    state_.SoftwareId = kSoftwareId;
    state_.LocalVersion = std::to_string(kMajorVersion) + "." + std::to_string(kMinorVersion);
    setWindowTitle();
    // The option lists and the settings load inside the engine set-up, so they are ready whatever the engine does.
    // The user's pronunciation dictionary lives beside the settings.
    speech_.SetUpSpeechSdk(
        [this] {
            const IniFile stored = stored_ ? *stored_ : settings_.ReadSettings();
            catalogue_.FillOptionLists([&] { settings_.LoadSettings(stored); },
                                       [&] { SettingsFile::LoadComboSelections(window_, stored); });
        },
        settings_.ConfigFilePath().parent_path() / kUserLexiconFileName);
    if (!openUpdateWindow_)
        return;
    // An installed copy belongs to the package system: its user is offered an update, never made to take it.
    const MandatoryUpdate mandatory = installedCopy_ ? MandatoryUpdate::Offered : MandatoryUpdate::Forced;
    versionCheck_.start(state_.LocalVersion, state_.SoftwareId, mandatory,
                        {[this] { setWindowTitle(); }, openUpdateWindow_,
                         [this](bool goOn) {
                             // The window has been in use meanwhile: it closes as the user's close does, settings
                             // saved.
                             if (!goOn)
                                 window_.close();
                         }});
}

void Program::OnMainWindowCloseQuery()
{
    versionCheck_.cancel();
    web_.CancelWait();
    // Stops a run in progress, ends the session with "正常关闭", and finalises only when that end succeeded.
    speech_.ShutDown();
    settings_.SaveSettings();
}

void Program::setWindowTitle()
{
    if (state_.online.productInfo.sname.empty())
        state_.online.productInfo.sname = layoutCaption_;
    window_.setWindowTitle(toQString(state_.online.productInfo.sname + "V" + state_.LocalVersion));
}
