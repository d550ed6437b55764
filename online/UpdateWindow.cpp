/*
 * Drives the modal update window through its stages. StartUpdate copies the online values into
 * resolving_ and resolves the share link on a background job. resolutionFinished copies back what
 * the resolver may change and passes the result to AcceptShareResolution. startDownload then
 * copies the addresses into members and runs the download and install on a second job. Each job's
 * end is taken in by a member passed to startJob, and progress reaches showProgress. Once
 * finishing_ is set, later close requests are accepted without asking, and a job's end shows
 * nothing.
 */
#include "online/UpdateWindow.h"

#include "online/ControlNames.h"
#include "online/OnlineState.h"
#include "online/ShareServices.h"
#include "platform/AsciiText.h"
#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "platform/PlacedWidget.h"
#include "platform/ProgramLauncher.h"
#include "platform/TextBox.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <optional>

namespace fs = std::filesystem;

namespace {

// Idle falls out of the switch to the start caption, which carries the &U shortcut; the other
// three name the running or finished stage.
QString captionOf(UpdateState state)
{
    switch (state) {
    case UpdateState::Resolving:
        return QStringLiteral("准备中...");
    case UpdateState::Downloading:
        return QStringLiteral("更新中...");
    case UpdateState::Done:
        return QStringLiteral("更新完成");
    case UpdateState::Idle:
        break;
    }
    return QStringLiteral("开始更新(&U)");
}

// The UTF-16 unit written as four hex digits from the position on, or nullopt.
std::optional<char16_t> hexUnit(const QString& text, qsizetype at)
{
    if (at + 4 > text.size())
        return std::nullopt;
    char16_t unit = 0;
    for (qsizetype k = at; k < at + 4; ++k) {
        // A non-ASCII character counts as no digit before the narrowing cast, so its low byte can
        // never pass for a hex digit.
        const int digit = text[k].unicode() < 0x80 ? hexDigitValue(static_cast<char>(text[k].unicode())) : -1;
        if (digit < 0)
            return std::nullopt;
        // Each digit shifts in four bits, so four digits fill the 16 bits exactly and nothing
        // overflows.
        unit = static_cast<char16_t>(unit << 4 | digit);
    }
    return unit;
}

} // namespace

QString shownHistory(const std::string& history)
{
    // Decoded as characters, not GBK bytes: a backslash byte can be the second half of a GBK character.
    const QString text = toQString(history);
    QString shown;
    shown.reserve(text.size());
    // A backslash as the last character has nothing to escape and is kept as it is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            shown += text[i];
            continue;
        }
        const QChar next = text[i + 1];
        switch (next.unicode()) {
        case u'n':
            shown += u'\n';
            break;
        case u'r':
            shown += u'\r';
            break;
        case u't':
            shown += u'\t';
            break;
        case u'"':
        case u'\\':
        case u'/':
            shown += next;
            break;
        case u'u':
            if (const std::optional<char16_t> unit = hexUnit(text, i + 2)) {
                // A text holds no NUL.
                if (*unit != 0)
                    shown += QChar(*unit);
                i += 5;
                continue;
            }
            [[fallthrough]];
        default:
            // Not an escape: the backslash stays, and what follows is read as usual.
            shown += text[i];
            continue;
        }
        // Steps over the escaped character already written; with the loop's own ++i, both
        // characters of the escape are consumed.
        ++i;
    }
    // Line ends are unified after unescaping, so escaped and raw CR LF pairs and lone CRs all
    // become one LF; CR LF goes first, or it would become two LFs.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

UpdateWindow::UpdateWindow(UpdateEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment))
{
    buildLayout();
    // history_ exists only after buildLayout, so the text is set afterwards.
    history_->setPlainText(shownHistory(env_.online.UpdateHistory));
}

UpdateWindow::~UpdateWindow()
{
    // A job still running uses this window's members, so it is cancelled and waited for before
    // they are destroyed.
    abandonJob();
}

void UpdateWindow::buildLayout()
{
    setObjectName(QStringLiteral("更新窗口"));
    setWindowTitle(QStringLiteral("在线更新"));
    setModal(true);
    setFixedSize(465, 342);
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    picture_ = place(new QLabel(this), UpdateControls::picture, 6, 8, 119, 240);
    picture_->setPixmap(QPixmap(QStringLiteral(":/online/images/product.jpg")));
    // The filter lets eventFilter see the Ctrl double-click on the picture.
    picture_->installEventFilter(this);

    tabs_ = place(new QTabWidget(this), "选择夹1", 132, 6, 327, 288);
    auto* updatePage = new QWidget;
    auto* donePage = new QWidget;
    tabs_->addTab(updatePage, QStringLiteral("更新"));
    tabs_->addTab(donePage, QStringLiteral("完毕"));
    tabs_->setTabEnabled(1, false); // the program switches the pages

    auto* group =
        place(new QGroupBox(QStringLiteral("更新内容"), updatePage), UpdateControls::historyGroup, 6, 4, 309, 128);
    history_ = place(new TextBox(group), UpdateControls::history, 8, 18, 293, 102);
    history_->setReadOnly(true);
    speed_ = label(updatePage, UpdateControls::speed, "下载速度：0 KB/S", 8, 140, 160, 18);
    total_ = label(updatePage, UpdateControls::total, "总大小：0.00MB", 172, 140, 140, 18);
    bar_ = place(new QProgressBar(updatePage), UpdateControls::bar, 8, 162, 307, 18);
    // showProgress sets the bar back to this range after a busy phase, when it shows the
    // undetermined (0, 0) range.
    bar_->setRange(0, 10000);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    percent_ = label(updatePage, UpdateControls::percent, "已完成：0%", 8, 186, 160, 18);
    startButton_ =
        place(new QPushButton(captionOf(state_), updatePage), UpdateControls::startButton, 110, 208, 100, 28);
    manualLink_ = label(updatePage, UpdateControls::manualLink, "点击手动下载最新版", 8, 240, 160, 18);
    manualLink_->setCursor(Qt::PointingHandCursor);
    manualLink_->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    // Clicks on the link label reach eventFilter through this filter.
    manualLink_->installEventFilter(this);

    label(donePage, UpdateControls::doneLabel, "恭喜您，软件已更新完成！", 30, 40, 260, 20);
    runNew_ = place(new QCheckBox(QStringLiteral("运行最新版本"), donePage), UpdateControls::runNew, 30, 84, 160, 20);
    runNew_->setChecked(true);
    deleteOld_ =
        place(new QCheckBox(QStringLiteral("删除旧版本"), donePage), UpdateControls::deleteOld, 30, 112, 160, 20);
    // With no programPath there is nothing to remove, so the choice is greyed out.
    deleteOld_->setEnabled(!env_.programPath.empty());

    auto* separator = place(new QFrame(this), UpdateControls::separator, 6, 300, 453, 2);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* closeButton =
        place(new QPushButton(QStringLiteral("关闭(&Q)"), this), UpdateControls::closeButton, 371, 308, 88, 28);

    connect(startButton_, &QPushButton::clicked, this, [this] { StartUpdate(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseUpdateWindow(); });
}

void UpdateWindow::setState(UpdateState state)
{
    state_ = state;
    startButton_->setText(captionOf(state));
    // In Done the button stays enabled, but StartUpdate ignores it there, because it starts only
    // from Idle.
    startButton_->setEnabled(state == UpdateState::Idle || state == UpdateState::Done);
}

void UpdateWindow::startJob(BackgroundJob::Work work, void (UpdateWindow::*whenFinished)())
{
    // The last job has ended; it may still be delivering its end, so it goes once that is done.
    if (job_ != nullptr)
        job_->deleteLater();
    // The job is a child of the window, so it is destroyed with it at the latest.
    job_ = new BackgroundJob(std::move(work), this);
    connect(job_, &BackgroundJob::finished, this, whenFinished);
    connect(job_, &BackgroundJob::progressed, this, &UpdateWindow::showProgress);
    job_->start();
}

void UpdateWindow::StartUpdate()
{
    // A second click while a job runs, or after Done, does nothing.
    if (state_ != UpdateState::Idle)
        return;
    setState(UpdateState::Resolving);
    // The job works on this copy, so the program's online values are not touched off the window's
    // thread.
    resolving_ = env_.online;
    resolution_ = {};
    startJob([this](BackgroundJob::Context& context) { resolveOnJob(context); }, &UpdateWindow::resolutionFinished);
}

void UpdateWindow::resolveOnJob(BackgroundJob::Context& job)
{
    std::function<void()> captcha;
    // With no captcha opener, the resolver gets an empty function.
    if (env_.openCaptchaWindow)
        captcha = [this, &job] { job.runOnWindowThread([this] { openCaptchaWindow(); }); };
    ResolverContext context{resolving_, captcha};
    resolution_ = ResolveShareLink(context);
}

void UpdateWindow::openCaptchaWindow()
{
    // The captcha window works on the program's values: they carry the resolver's picture there and its code back.
    env_.online.CaptchaImageUrl = resolving_.CaptchaImageUrl;
    env_.online.CaptchaCode = resolving_.CaptchaCode;
    env_.openCaptchaWindow();
    // Only the typed code goes back to the resolver; the picture address travels only outwards.
    resolving_.CaptchaCode = env_.online.CaptchaCode;
}

void UpdateWindow::resolutionFinished()
{
    // What a resolver may change of the online values.
    env_.online.DownloadLink = resolving_.DownloadLink;
    env_.online.CaptchaImageUrl = resolving_.CaptchaImageUrl;
    env_.online.CaptchaCode = resolving_.CaptchaCode;
    // On refusal the user has already been asked about a manual download; the window returns to
    // Idle, so the start button works again.
    if (!AcceptShareResolution(resolution_, env_.online, env_.dialogs, env_.browser)) {
        setState(UpdateState::Idle);
        return;
    }
    startDownload();
}

void UpdateWindow::startDownload()
{
    std::error_code ignored;
    fs::create_directories(env_.updateDirectory, ignored);
    updateTempFile_ = env_.updateDirectory / "gx.tmp";
    // downloadOnJob reads these copies off the window's thread, so later changes to the online
    // values cannot reach a download under way.
    resolvedUrl_ = env_.online.ResolvedUrl;
    referer_ = env_.online.DownloadLink;
    packageFileName_ = env_.online.PackageFileName;
    sha256_ = env_.online.productInfo.sha256;
    // Cleared so that downloadFinished reads only this run's results.
    downloadError_ = DownloadError::None;
    outcome_ = {};
    setState(UpdateState::Downloading);
    startJob([this](BackgroundJob::Context& context) { downloadOnJob(context); }, &UpdateWindow::downloadFinished);
}

void UpdateWindow::downloadOnJob(BackgroundJob::Context& job)
{
    PackageDownload download(resolvedUrl_, referer_, updateTempFile_);
    download.setProgressHandler([&job](const DownloadProgress& progress) {
        job.setProgress(progress.written, progress.total,
                        progress.milliseconds > 0 ? progress.received * 1000 / progress.milliseconds : 0);
    });
    // The cancel handler points at the local download, so it is removed right after run() returns,
    // before the download goes out of scope.
    job.onCancel([&download] { download.cancel(); });
    downloadError_ = download.run();
    job.onCancel({});
    // Installs only after a clean download that was not cancelled.
    if (downloadError_ == DownloadError::None && !job.cancelled())
        outcome_ = InstallPackage(updateTempFile_, env_.updateDirectory, packageFileName_, sha256_);
}

void UpdateWindow::showProgress(quint64 processed, quint64 total, quint64 perSecond)
{
    // A rate in bytes a second is what the display makes of bytes received over a thousand milliseconds.
    const DownloadProgressDisplay display = downloadProgressDisplay({total, processed, 1000, perSecond});
    speed_->setText(toQString(display.speed));
    percent_->setText(toQString(display.percent));
    total_->setText(toQString(display.total));
    // A busy display shows the undetermined (0, 0) range instead of a position.
    if (display.busy) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, 10000);
        bar_->setValue(display.barPosition);
    }
}

void UpdateWindow::downloadFinished()
{
    // Nothing is shown once the window is leaving or the download was cancelled.
    if (finishing_ || downloadError_ == DownloadError::Cancelled)
        return;
    // A question about the download still open ("是否确认退出？") has lost its subject.
    env_.dialogs.dismissOpenBoxes();
    if (downloadError_ != DownloadError::None) {
        env_.dialogs.showBox({downloadErrorText(downloadError_), {}, BoxButtons::Ok, BoxIcon::Warning});
        // A download or install failure ends the program once the warning is closed.
        endProgram();
        return;
    }
    if (outcome_.status != InstallStatus::Installed) {
        env_.dialogs.showBox({installErrorText(outcome_), {}, BoxButtons::Ok, BoxIcon::Warning});
        endProgram();
        return;
    }
    // The done page was disabled when the window was built; it is enabled and brought forward only
    // here.
    tabs_->setTabEnabled(1, true);
    tabs_->setCurrentIndex(1);
    setState(UpdateState::Done);
    if (!outcome_.skipped.empty())
        env_.dialogs.showBox({skippedEntriesText(outcome_), {}, BoxButtons::Ok, BoxIcon::Information});
}

bool UpdateWindow::CloseUpdateWindow()
{
    // Close requests that come in while the window is leaving succeed without doing anything
    // again.
    if (finishing_)
        return true;
    // While a job runs, the user is asked first; ConfirmUpdateExit handles both answers.
    if (state_ == UpdateState::Resolving || state_ == UpdateState::Downloading)
        return ConfirmUpdateExit();
    if (state_ == UpdateState::Done) {
        // The new program is started only when the installer named one.
        if (runNew_->isChecked() && !outcome_.newProgram.empty())
            env_.launcher.startDetached(outcome_.newProgram);
        // The running program's file can go at once: the process keeps its image until it ends.
        if (deleteOld_->isChecked() && shouldDeleteOldVersion(env_.programPath, outcome_)) {
            std::error_code ignored;
            fs::remove(env_.programPath, ignored);
        }
    }
    endProgram();
    return true;
}

bool UpdateWindow::ConfirmUpdateExit()
{
    // Outside a running job it ends the program without asking.
    if (state_ == UpdateState::Resolving || state_ == UpdateState::Downloading) {
        const MessageBoxRequest question{gbk("软件正在更新，是否确认退出？"), gbk("询问"), BoxButtons::OkCancel,
                                         BoxIcon::Question};
        // The job goes on while the question is open; if it ends meanwhile, the question is closed unanswered.
        if (!env_.dialogs.showBox(question) || finishing_)
            return false;
        // After OK the job is cancelled and waited for, and a download's temporary file goes with
        // it.
        abandonJob();
    }
    endProgram();
    return true;
}

void UpdateWindow::RemoveUpdateFiles()
{
    std::error_code ignored;
    // updateTempFile_ is empty until a download has been started; errors on removal are ignored.
    if (!updateTempFile_.empty())
        fs::remove(updateTempFile_, ignored);
}

void UpdateWindow::abandonJob()
{
    // Nothing to do when no job was started or the last one has already ended.
    if (job_ == nullptr || !job_->running())
        return;
    job_->cancel();
    // Waiting ensures the job no longer uses the window's members when the caller goes on.
    job_->wait();
    // Only a download's temporary file is removed.
    if (state_ == UpdateState::Downloading)
        RemoveUpdateFiles();
}

void UpdateWindow::endProgram()
{
    // Set before done(), so any later close request or job end is taken as part of leaving.
    finishing_ = true;
    env_.dialogs.dismissOpenBoxes();
    done(QDialog::Rejected);
}

void UpdateWindow::closeEvent(QCloseEvent* event)
{
    if (finishing_ || CloseUpdateWindow())
        event->accept();
    else
        event->ignore();
}

void UpdateWindow::reject()
{
    // Escape and similar requests go through the same close path; only a window already leaving is
    // closed directly.
    if (finishing_)
        QDialog::reject();
    else
        CloseUpdateWindow();
}

bool UpdateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == manualLink_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // On the window's thread, as the toolkit wants: the opener is started, not waited for.
        OpenManualDownload(env_.online.DownloadLink, env_.browser);
        return true;
    }
    if (watched == picture_ && event->type() == QEvent::MouseButtonDblClick
        && (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // The one way out that lets start-up go on; a download in progress is abandoned without a trace.
        abandonJob();
        finishing_ = true;
        // Accepted is the one result for which endsProgram() is false.
        done(QDialog::Accepted);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
