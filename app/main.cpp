#include "app/Logging.h"
#include "app/ProgramGraph.h"
#include "cli/CommandLineOptions.h"
#include "cli/CommandLineRun.h"
#include "net/HttpRequest.h"
#include "net/OutsideHosts.h"
#include "net/RandomText.h"
#include "net/TransferCancellation.h"
#include "online/CaptchaWindow.h"
#include "online/FeedbackWindow.h"
#include "online/UpdateWindow.h"
#include "platform/AudioOutput.h"
#include "platform/Browser.h"
#include "platform/Clipboard.h"
#include "platform/DesktopIdentity.h"
#include "platform/MediaCommandInterpreter.h"
#include "platform/ProgramLauncher.h"
#include "platform/QtDialogs.h"
#include "platform/QtTranslation.h"
#include "platform/QtWavPlayer.h"
#include "platform/SystemPaths.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The composition root of the window: picks the real adapters and runs the message loop until the main window
// is gone. The program's life from the application object to the window's end; every object of it is gone on
// return.
int runWindow(int argc, char** argv, const std::vector<std::string>& arguments, ProgramFace face)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    applyDesktopIdentity(application);
    installChineseQtTexts(application);

    const SystemPaths paths;
    QtDialogs dialogs;
    DesktopBrowser browser;
    SystemClipboard clipboard;
    DetachedProgramLauncher launcher;
    AudioOutput audio;
    QtWavPlayer wavPlayer(audio);
    MediaCommandInterpreter media(audio);
    const OutsideHosts hosts = OutsideHosts::fromEnvironment();
    ProgramGraph graph({dialogs, browser, clipboard, wavPlayer, media, paths,
                        SpeechSynthesis::Options{paths.libraryDirectories(), paths.exportDirectory(), {}, &audio},
                        hosts});
    ProgramState& state = graph.state;
    MainWindow& window = graph.window;
    Program& program = graph.program;
    dialogs.setParent(&window);

    // The windows opened from the main one, with the real ones of their own.
    const CaptchaSource captchaSource{hosts.service, paths.temporaryDirectory(), [] { return RandomText(); }};
    window.setFeedbackOpener([&] { FeedbackWindow::open(state.online, dialogs, captchaSource, &window); });
    program.setUpdateWindowOpener([&] {
        // The share service's captcha is asked for in a window over the update window.
        QWidget* updateWindow = nullptr;
        const auto askCaptcha = [&] {
            CaptchaWindow captcha(state.online, updateWindow);
            captcha.exec();
        };
        // An installed copy's update goes to the user's directory and leaves the installed program
        // to the system's package tools; closing its window ends the program only once the update is in place.
        const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
        UpdateWindow update({state.online, dialogs, browser, launcher, paths.updateDirectory(),
                             paths.installedCopy() ? std::filesystem::path() : self, askCaptcha},
                            &window);
        updateWindow = &update;
        update.exec();
        if (paths.installedCopy())
            return update.newProgramPath().empty();
        return !update.endsProgram();
    });

    program.PlaceWindow();
    window.show();
    program.OnMainWindowCreated();
    // A file handed over by a desktop launcher is imported as "导入TXT文本" imports it.
    if (face == ProgramFace::WindowWithFile)
        window.ImportTextFileAt(arguments.front());
    // A signal that arrives while the window waits for an answer ends that wait at once.
    onTerminationSignal([&window] { window.close(); }, cancelAllTransfers);
    const int status = QApplication::exec();
    // Every request was withdrawn by the close.
    cancelAllTransfers();
    return status;
}

int runCommandLine(int argc, char** argv, const std::vector<std::string>& arguments)
{
    QCoreApplication application(argc, argv);
    return RunCommandLine(arguments, SystemPaths(), OutsideHosts::fromEnvironment());
}

// Everything the program keeps was saved and every object of it is gone by now. The libraries' own clean-ups
// at exit are left out: a request worker not yet ended may still be inside the TLS library, whose clean-up
// would free what it uses, and the sound library's connection, torn down from a global destructor, has
// aborted the process now and then after a clean run.
[[noreturn]] void endWithoutLibraryCleanUps(int status)
{
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The leak check normally runs at exit; it is kept.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ProgramFace face = ChooseFace(arguments);
    // Decided before any widget exists: the command line needs no display.
    const int status = face == ProgramFace::CommandLine ? runCommandLine(argc, argv, arguments)
                                                        : runWindow(argc, argv, arguments, face);
    // A withdrawn request's worker holds nothing the program keeps; one still waiting on its host is not waited for.
    if (const int workers = HttpEngine::runningWorkers(); workers > 0)
        qCDebug(lcApp) << "request workers still running at exit:" << workers;
    endWithoutLibraryCleanUps(status);
}
