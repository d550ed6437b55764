#pragma once

#include "online/DownloadProgressDisplay.h"
#include "online/PackageDownload.h"
#include "online/PackageInstaller.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Browser;
class Dialogs;
class ProgramLauncher;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
struct OnlineState;

// The update history as the window shows it: the service writes it as a JSON string, whose escapes
// ("\r\n", "\t", "\"", "\\", "\/", "\uXXXX") become what they stand for. Anything else stays as written.
QString shownHistory(const std::string& history);

// What the update window works with.
struct UpdateEnvironment {
    OnlineState& online;
    Dialogs& dialogs;
    Browser& browser;
    ProgramLauncher& launcher;
    std::filesystem::path runDirectory; // where the download, the package and what it unpacks go; made when missing
    // The running program, which "删除旧版本" removes; empty when it is not the update's to remove
    // (an installed copy), and the choice is then not offered.
    std::filesystem::path programPath;
    std::function<void()> openCaptchaWindow;
};

// The modal update window: the history, the download with its progress, the install and the way out.
// Every way out but the Ctrl double-click on the picture ends the program; endsProgram() tells which.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWindow(UpdateEnvironment environment, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    void StartUpdate();
    // Finishes or abandons the update; false when the user chose to stay.
    bool CloseUpdateWindow();
    // While a download runs: asks, and on OK cancels it and removes its files. False when the user chose to stay.
    bool ConfirmUpdateExit();

    bool endsProgram() const { return result() != QDialog::Accepted; }
    const std::filesystem::path& updateTempFile() const { return updateTempFile_; }
    const std::filesystem::path& newProgramPath() const { return outcome_.newProgram; }
    bool downloadRunning() const { return worker_.joinable(); }

    // Blocks until the worker has ended.
    void waitForWorker();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void DownloadAndInstall();                                   // worker thread
    void ShowDownloadProgress(const DownloadProgress& progress); // worker thread: hands over to the window
    void showLatestProgress();
    void finishDownload(DownloadError error, const InstallOutcome& outcome);
    void RemoveUpdateFiles();
    // A download still running is cancelled and its files removed.
    void abandonDownload();
    void endProgram();

    UpdateEnvironment env_;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* history_ = nullptr;
    QLabel* speed_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QLabel* manualLink_ = nullptr;
    QLabel* picture_ = nullptr;
    QCheckBox* runNew_ = nullptr;
    QCheckBox* deleteOld_ = nullptr;

    std::filesystem::path updateTempFile_;
    std::unique_ptr<PackageDownload> download_;
    std::thread worker_;
    std::thread manualOpener_;
    InstallOutcome outcome_;
    bool finishing_ = false; // the window is on its way out

    std::mutex progressMutex_;
    DownloadProgress latest_;
    bool progressPosted_ = false;
};
