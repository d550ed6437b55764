#pragma once

#include "net/BackgroundJob.h"
#include "online/DownloadProgressDisplay.h"
#include "online/OnlineState.h"
#include "online/PackageDownload.h"
#include "online/PackageInstaller.h"
#include "online/ShareServices.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class Browser;
class Dialogs;
class ProgramLauncher;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// The update history as the window shows it: the service writes it as a JSON string, whose escapes
// ("\r\n", "\t", "\"", "\\", "\/", "\uXXXX") become what they stand for. Anything else stays as written.
QString shownHistory(const std::string& history);

// What the update window works with.
struct UpdateEnvironment {
    OnlineState& online;
    Dialogs& dialogs;
    Browser& browser;
    ProgramLauncher& launcher;
    std::filesystem::path updateDirectory; // where the download, the package and what it unpacks go; made when missing
    // The running program, which "删除旧版本" removes; empty when it is not the update's to remove
    // (an installed copy), and the choice is then not offered.
    std::filesystem::path programPath;
    std::function<void()> openCaptchaWindow;
};

// Where the update stands; the start button shows it.
enum class UpdateState {
    Idle,        // "开始更新(&U)"
    Resolving,   // "准备中...": the share link is being resolved; the button is disabled
    Downloading, // "更新中...": the package is being downloaded and installed; the button is disabled
    Done,        // "更新完成": the page "完毕" is shown
};

// The modal update window: the history, the download with its progress, the install and the way out.
// Every way out but the Ctrl double-click on the picture ends the program; endsProgram() tells which.
// Resolving the share link and the download run as jobs off the window's thread, so the window stays
// painted and can be closed meanwhile.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWindow(UpdateEnvironment environment, QWidget* parent = nullptr);
    ~UpdateWindow() override;

    void StartUpdate();
    // Finishes or abandons the update; false when the user chose to stay.
    bool CloseUpdateWindow();
    // While the link is resolved or the package downloaded: asks, and on OK cancels that and removes its
    // files. False when the user chose to stay.
    bool ConfirmUpdateExit();

    bool endsProgram() const { return result() != QDialog::Accepted; }
    UpdateState state() const { return state_; }
    const std::filesystem::path& updateTempFile() const { return updateTempFile_; }
    const std::filesystem::path& newProgramPath() const { return outcome_.newProgram; }
    bool downloadRunning() const { return state_ == UpdateState::Downloading && job_ != nullptr && job_->running(); }
    // A job (resolving or downloading) has started and its end has not yet been taken in.
    bool busy() const { return job_ != nullptr && job_->running(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void setState(UpdateState state);
    void startJob(BackgroundJob::Work work, void (UpdateWindow::*whenFinished)());
    void resolveOnJob(BackgroundJob::Context& context); // job thread
    void openCaptchaWindow();                           // window thread, while the job waits
    void resolutionFinished();
    void startDownload();
    void downloadOnJob(BackgroundJob::Context& context); // job thread
    void showProgress(quint64 processed, quint64 total, quint64 perSecond);
    void downloadFinished();
    void RemoveUpdateFiles();
    // A job still running is cancelled and waited for; a download's files are removed.
    void abandonJob();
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

    UpdateState state_ = UpdateState::Idle;
    BackgroundJob* job_ = nullptr; // the running or last job, a child of the window
    bool finishing_ = false;       // the window is on its way out

    // Handed to the job before it starts and back once it has finished; the window does not touch them meanwhile.
    OnlineState resolving_; // the online values the resolver reads and writes
    ShareResolution resolution_;
    std::filesystem::path updateTempFile_;
    std::string resolvedUrl_, referer_, packageFileName_, sha256_;
    DownloadError downloadError_ = DownloadError::None;
    InstallOutcome outcome_;
};
