#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/ProgramState.h"
#include "app/StartupInputGuard.h"
#include "net/OutsideHosts.h"
#include "net/RandomText.h"
#include "net/TransferCancellation.h"
#include "online/CaptchaWindow.h"
#include "online/FeedbackWindow.h"
#include "online/UpdateWindow.h"
#include "online/VersionCheck.h"
#include "platform/AudioOutput.h"
#include "platform/Browser.h"
#include "platform/DesktopIdentity.h"
#include "platform/MediaCommandInterpreter.h"
#include "platform/ProgramLauncher.h"
#include "platform/QtDialogs.h"
#include "platform/QtTranslation.h"
#include "platform/QtWavPlayer.h"
#include "platform/SystemPaths.h"
#include "platform/TerminationSignals.h"
#include "speech/SpeechSynthesis.h"

#include <QApplication>

#include <filesystem>

// The composition root: picks the real adapters and runs the message loop until the main window is gone.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    applyDesktopIdentity(application);
    installChineseQtTexts(application);

    const SystemPaths paths;
    ProgramState state;
    QtDialogs dialogs;
    DesktopBrowser browser;
    DetachedProgramLauncher launcher;
    MainWindow window(state, dialogs, browser);
    dialogs.setParent(&window);
    const CaptchaSource captchaSource{OutsideHosts::current().service, paths.temporaryDirectory(),
                                      [] { return RandomText(); }};
    window.setFeedbackOpener([&] { FeedbackWindow::open(state.online, dialogs, captchaSource, &window); });

    AudioOutput audio;
    QtWavPlayer wavPlayer(audio);
    MediaCommandInterpreter media(audio);
    SpeechSynthesis speech(state.speech, window, wavPlayer, media, dialogs,
                           SpeechSynthesis::Options{paths.libraryDirectories(), paths.exportDirectory(), {}});

    Program program(state, window, speech, dialogs, paths);
    program.setUpdateCheck([&] {
        return CheckForUpdate(state.online, state.LocalVersion, state.SoftwareId, dialogs, [&] {
            // The share service's captcha is asked for in a window over the update window.
            QWidget* updateWindow = nullptr;
            const auto askCaptcha = [&] {
                CaptchaWindow captcha(state.online, updateWindow);
                captcha.exec();
            };
            // An installed copy's update goes to the user's directory and leaves the installed program
            // to the system's package tools.
            const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
            UpdateWindow update({state.online, dialogs, browser, launcher, paths.runDirectory(),
                                 paths.installedCopy() ? std::filesystem::path() : self, askCaptcha},
                                &window);
            updateWindow = &update;
            update.exec();
            return !update.endsProgram();
        });
    });

    // The window is on screen while start-up runs, painted but deaf to input until it has finished.
    program.PlaceWindow();
    window.show();
    bool goOn = false;
    {
        const StartupInputGuard guard(window);
        goOn = program.OnMainWindowCreated();
    }
    if (!goOn)
        return 0;
    // A signal that arrives while the window waits for an answer ends that wait at once.
    onTerminationSignal([&window] { window.close(); }, cancelAllTransfers);
    return QApplication::exec();
}
