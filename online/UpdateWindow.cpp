#include "online/UpdateWindow.h"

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

// The button's caption is the update's state.
const QString idleCaption = QStringLiteral("开始更新(&U)");
const QString resolvingCaption = QStringLiteral("准备中...");
const QString downloadingCaption = QStringLiteral("更新中...");
const QString doneCaption = QStringLiteral("更新完成");

// The UTF-16 unit written as four hex digits from the position on, or nullopt.
std::optional<char16_t> hexUnit(const QString& text, qsizetype at)
{
    if (at + 4 > text.size())
        return std::nullopt;
    char16_t unit = 0;
    for (qsizetype k = at; k < at + 4; ++k) {
        const int digit = text[k].unicode() < 0x80 ? hexDigitValue(static_cast<char>(text[k].unicode())) : -1;
        if (digit < 0)
            return std::nullopt;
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
        ++i;
    }
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

UpdateWindow::UpdateWindow(UpdateEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment))
{
    buildLayout();
    history_->setPlainText(shownHistory(env_.online.UpdateHistory));
}

UpdateWindow::~UpdateWindow()
{
    abandonDownload();
    if (manualOpener_.joinable())
        manualOpener_.join();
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

    picture_ = place(new QLabel(this), "图片框_版权", 6, 8, 119, 240);
    picture_->setPixmap(QPixmap(QStringLiteral(":/online/images/product.jpg")));
    picture_->installEventFilter(this);

    tabs_ = place(new QTabWidget(this), "选择夹1", 132, 6, 327, 288);
    auto* updatePage = new QWidget;
    auto* donePage = new QWidget;
    tabs_->addTab(updatePage, QStringLiteral("更新"));
    tabs_->addTab(donePage, QStringLiteral("完毕"));
    tabs_->setTabEnabled(1, false); // the program switches the pages

    auto* group = place(new QGroupBox(QStringLiteral("更新内容"), updatePage), "分组框1", 6, 4, 309, 128);
    history_ = place(new TextBox(group), "编辑框_更新历史", 8, 18, 293, 102);
    history_->setReadOnly(true);
    speed_ = label(updatePage, "标签_下载速度", "下载速度：0 KB/S", 8, 140, 160, 18);
    total_ = label(updatePage, "标签_总大小", "总大小：0.00MB", 172, 140, 140, 18);
    bar_ = place(new QProgressBar(updatePage), "进度条1", 8, 162, 307, 18);
    bar_->setRange(0, 10000);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    percent_ = label(updatePage, "标签_已完成百分比", "已完成：0%", 8, 186, 160, 18);
    startButton_ = place(new QPushButton(idleCaption, updatePage), "按钮_开始更新", 110, 208, 100, 28);
    manualLink_ = label(updatePage, "标签1", "点击手动下载最新版", 8, 240, 160, 18);
    manualLink_->setCursor(Qt::PointingHandCursor);
    manualLink_->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline;"));
    manualLink_->installEventFilter(this);

    label(donePage, "标签2", "恭喜您，软件已更新完成！", 30, 40, 260, 20);
    runNew_ = place(new QCheckBox(QStringLiteral("运行最新版本"), donePage), "选择框_运行新版本", 30, 84, 160, 20);
    runNew_->setChecked(true);
    deleteOld_ = place(new QCheckBox(QStringLiteral("删除旧版本"), donePage), "选择框_删除旧版本", 30, 112, 160, 20);
    deleteOld_->setEnabled(!env_.programPath.empty());

    auto* separator = place(new QFrame(this), "分隔线1", 6, 300, 453, 2);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* closeButton = place(new QPushButton(QStringLiteral("关闭(&Q)"), this), "按钮_关闭", 371, 308, 88, 28);

    connect(startButton_, &QPushButton::clicked, this, [this] { StartUpdate(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseUpdateWindow(); });
}

void UpdateWindow::StartUpdate()
{
    if (worker_.joinable())
        return;
    const QString caption = startButton_->text();
    startButton_->setText(resolvingCaption);
    startButton_->setEnabled(false);
    ResolverContext context{env_.online, env_.openCaptchaWindow};
    if (!ResolveDownloadLink(context, env_.dialogs, env_.browser)) {
        startButton_->setText(caption);
        startButton_->setEnabled(true);
        return;
    }
    std::error_code ignored;
    fs::create_directories(env_.runDirectory, ignored);
    updateTempFile_ = env_.runDirectory / "gx.tmp";
    download_ = std::make_unique<PackageDownload>(env_.online.ResolvedUrl, env_.online.DownloadLink, updateTempFile_);
    download_->setProgressHandler([this](const DownloadProgress& progress) { ShowDownloadProgress(progress); });
    worker_ = std::thread([this] { DownloadAndInstall(); });
    startButton_->setText(downloadingCaption);
}

void UpdateWindow::DownloadAndInstall()
{
    // Everything the worker reads was fixed before it started; the window only hears from it by queued calls.
    const DownloadError error = download_->run();
    InstallOutcome outcome;
    if (error == DownloadError::None)
        outcome = InstallPackage(updateTempFile_, env_.runDirectory, env_.online.PackageFileName,
                                 env_.online.productInfo.sha256);
    QMetaObject::invokeMethod(
        this, [this, error, outcome] { finishDownload(error, outcome); }, Qt::QueuedConnection);
}

void UpdateWindow::ShowDownloadProgress(const DownloadProgress& progress)
{
    // However fast the blocks come, at most one display is waiting for the window.
    const std::lock_guard lock(progressMutex_);
    latest_ = progress;
    if (progressPosted_)
        return;
    progressPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { showLatestProgress(); }, Qt::QueuedConnection);
}

void UpdateWindow::showLatestProgress()
{
    DownloadProgress progress;
    {
        const std::lock_guard lock(progressMutex_);
        progress = latest_;
        progressPosted_ = false;
    }
    const DownloadProgressDisplay display = downloadProgressDisplay(progress);
    speed_->setText(toQString(display.speed));
    percent_->setText(toQString(display.percent));
    total_->setText(toQString(display.total));
    if (display.busy) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, 10000);
        bar_->setValue(display.barPosition);
    }
}

void UpdateWindow::finishDownload(DownloadError error, const InstallOutcome& outcome)
{
    waitForWorker();
    if (finishing_ || error == DownloadError::Cancelled)
        return;
    showLatestProgress();
    if (error != DownloadError::None) {
        env_.dialogs.showBox({downloadErrorText(error), {}, BoxButtons::Ok, BoxIcon::Warning});
        endProgram();
        return;
    }
    outcome_ = outcome;
    if (outcome.status != InstallStatus::Installed) {
        env_.dialogs.showBox({installErrorText(outcome), {}, BoxButtons::Ok, BoxIcon::Warning});
        endProgram();
        return;
    }
    tabs_->setTabEnabled(1, true);
    tabs_->setCurrentIndex(1);
    startButton_->setText(doneCaption);
    startButton_->setEnabled(true);
}

bool UpdateWindow::CloseUpdateWindow()
{
    if (finishing_)
        return true;
    const QString state = startButton_->text();
    if (state == downloadingCaption)
        return ConfirmUpdateExit();
    if (state == doneCaption) {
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
    if (!startButton_->isEnabled()) {
        const MessageBoxRequest question{gbk("软件正在更新，是否确认退出？"), gbk("询问"), BoxButtons::OkCancel,
                                         BoxIcon::Question};
        if (!env_.dialogs.showBox(question))
            return false;
        abandonDownload();
    }
    endProgram();
    return true;
}

void UpdateWindow::RemoveUpdateFiles()
{
    std::error_code ignored;
    if (!updateTempFile_.empty())
        fs::remove(updateTempFile_, ignored);
}

void UpdateWindow::abandonDownload()
{
    if (!worker_.joinable())
        return;
    download_->cancel();
    worker_.join();
    RemoveUpdateFiles();
}

void UpdateWindow::endProgram()
{
    finishing_ = true;
    done(QDialog::Rejected);
}

void UpdateWindow::waitForWorker()
{
    if (worker_.joinable())
        worker_.join();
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
    if (finishing_)
        QDialog::reject();
    else
        CloseUpdateWindow();
}

bool UpdateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == manualLink_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (manualOpener_.joinable())
            manualOpener_.join();
        manualOpener_ = std::thread(
            [link = env_.online.DownloadLink, &browser = env_.browser] { OpenManualDownload(link, browser); });
        return true;
    }
    if (watched == picture_ && event->type() == QEvent::MouseButtonDblClick
        && (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // The one way out that lets start-up go on; a download in progress is abandoned without a trace.
        abandonDownload();
        finishing_ = true;
        done(QDialog::Accepted);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
