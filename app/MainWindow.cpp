#include "app/MainWindow.h"

#include "app/GbkLength.h"
#include "app/HeardTextMarks.h"
#include "app/ListSelection.h"
#include "app/ProgramState.h"
#include "app/StatusBar.h"
#include "app/TextFileImport.h"
#include "net/OutsideHosts.h"
#include "platform/Browser.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/EditText.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace {

ListChoice choice(const QComboBox* box)
{
    return {box->currentIndex(), selectedText(box)};
}

} // namespace

MainWindow::MainWindow(ProgramState& state, Dialogs& dialogs, Browser& browser, Clipboard& clipboard,
                       std::string makerSite, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs), browser_(browser), clipboard_(clipboard),
      makerSite_(std::move(makerSite))
{
    setObjectName(QStringLiteral("主窗口"));
    buildLayout();
    UpdateCharCount();
}

MainWindow::~MainWindow() = default;

void MainWindow::SetStatusText(const std::string& text)
{
    QLabel* pane = statusBar_->pane(1);
    pane->setText(toQString(text));
    // A text longer than the pane still reads whole.
    pane->setToolTip(pane->text());
    // Painted now: callers write a text and then block, a web request or a check at start-up.
    if (pane->isVisible())
        pane->repaint();
}

void MainWindow::UpdateCharCount()
{
    QTextDocument* document = textBox_->document();
    const int undoSteps = document->availableUndoSteps();
    const GbkLength length = measureGbk(textBox_->toPlainText(), ProgramState::TextLimit);
    if (length.cutAt >= 0) {
        // Ctrl+Z that took back a cut brings back the text that was too long: it takes back the edit that
        // made it so as well, instead of leaving the text to be cut again (and Ctrl+Z to do nothing).
        if (undoSteps < undoSteps_ && document->isUndoAvailable()) {
            document->undo();
            return;
        }
        // Remove the tail through a cursor so the caret and scroll position stay where the user was typing.
        // Either change runs this handler again, which then finds the text within the limit.
        QTextCursor tail(document);
        tail.setPosition(static_cast<int>(length.cutAt));
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
        reportCut(length.bytes - length.keptBytes, true);
        return;
    }
    undoSteps_ = undoSteps;
    charLabel_->setText(QStringLiteral("字符数：%1/%2").arg(length.bytes).arg(ProgramState::TextLimit));
}

void MainWindow::ClearText()
{
    replaceAllText(textBox_, QString());
}

void MainWindow::PasteText()
{
    setTextWithinLimit(withBoxLineBreaks(clipboard_.text()), true);
}

void MainWindow::ImportTextFile()
{
    FileDialogRequest request;
    request.filter = gbk("文本文档(*.txt)|*.txt");
    const std::optional<std::filesystem::path> chosen = dialogs_.chooseFile(request);
    if (chosen && ImportTextFileAt(*chosen))
        dialogs_.rememberDirectory(*chosen);
}

bool MainWindow::ImportTextFileAt(const std::filesystem::path& file)
{
    const TextFileContent content = loadTextFile(file);
    if (!content.read) {
        dialogs_.showWarning(gbk("无法读取文件：") + gbk(file.string()) + gbk("\r\n原因：") + content.failure);
        return false;
    }
    setTextWithinLimit(withBoxLineBreaks(toQString(content.text)), content.whole);
    return true;
}

void MainWindow::setTextWithinLimit(const QString& text, bool whole)
{
    // Cut before the box holds it: a long text is never laid out only to be cut. One edit that Ctrl+Z
    // takes back, as the user's own changes are.
    const GbkLength length = measureGbk(text, ProgramState::TextLimit);
    replaceAllText(textBox_, length.cutAt >= 0 ? text.left(length.cutAt) : text);
    if (length.cutAt >= 0)
        reportCut(length.bytes - length.keptBytes, whole);
}

void MainWindow::reportCut(size_t removedBytes, bool exact)
{
    const QString amount =
        exact ? QStringLiteral("%1字节").arg(removedBytes) : QStringLiteral("%1字节以上").arg(removedBytes);
    SetStatusText(fromQString(QStringLiteral("超过%1字节，已截去").arg(ProgramState::TextLimit) + amount));
}

void MainWindow::OnStatusBarPressed(int x, int /*y*/, Qt::MouseButtons /*buttons*/)
{
    const int sitePanesStart = StatusBar::kPaneWidths[0] + StatusBar::kPaneWidths[1];
    if (x < sitePanesStart) {
        state_.online.ProductNumber = 10;
        if (openFeedback_)
            openFeedback_();
        return;
    }
    const std::string address = homePageAddress(makerSite_);
    // Without a browser the user still gets the address, to copy; the opener may start and find none.
    const auto offerAddress = [window = QPointer<MainWindow>(this), address] {
        if (window)
            window->dialogs_.showWarning(gbk("无法打开网址，请复制到浏览器中打开：\n") + gbk(address));
    };
    if (!browser_.openUrl(address, offerAddress))
        offerAddress();
}

std::string MainWindow::synthesisText() const
{
    return editBoxText(textBox_);
}

void MainWindow::focusSynthesisText()
{
    textBox_->setFocus(Qt::OtherFocusReason);
}

SynthesisSettings MainWindow::currentSettings() const
{
    SynthesisSettings settings;
    settings.engineType = choice(lists_.engineType);
    settings.voiceIndex = choice(lists_.voice);
    settings.speed = choice(lists_.speed);
    settings.volume = choice(lists_.volume);
    settings.textType = choice(lists_.textType);
    settings.textEncoding = choice(lists_.textEncoding);
    settings.numberReading = choice(lists_.numberReading);
    settings.backgroundSound = choice(lists_.backgroundSound);
    settings.audioEncoding = choice(lists_.audioEncoding);
    settings.compressionLevel = choice(lists_.compressionLevel);
    settings.audioFormat = choice(lists_.audioFormat);
    return settings;
}

const std::vector<VoiceEntry>& MainWindow::voiceList() const
{
    return state_.voiceList;
}

void MainWindow::showSynthesisBusy(bool busy)
{
    // A disabled button passes its focus on, here to 保存语音, where an impatient Enter would save.
    // The window holds the focus during the run and hands it back unless the user has moved it.
    if (busy && startButton_->hasFocus()) {
        refocusStart_ = true;
        setFocus(Qt::OtherFocusReason);
    }
    startButton_->setEnabled(!busy);
    startButton_->setText(busy ? QStringLiteral("正在合成") : QStringLiteral("开始合成"));
    if (!busy && refocusStart_) {
        refocusStart_ = false;
        if (focusWidget() == this || focusWidget() == nullptr)
            startButton_->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::processPendingEvents()
{
    QApplication::processEvents();
}

void MainWindow::showHeardText(const HeardText& heard)
{
    markHeardText(textBox_, heard);
}

void MainWindow::showPlaybackHeld(std::optional<bool> held)
{
    const bool paused = held.value_or(false);
    pauseButton_->setText(paused ? QStringLiteral("继续播放(&P)") : QStringLiteral("暂停播放(&P)"));
    pauseButton_->setToolTip(QStringLiteral("%1 (Alt+P, %2)")
                                 .arg(paused ? QStringLiteral("继续播放") : QStringLiteral("暂停播放"),
                                      QKeySequence(kPauseKey).toString(QKeySequence::NativeText)));
    // Nothing to hold while no sound of the engine plays.
    pauseButton_->setEnabled(held.has_value());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close query runs once, whatever asks the window to close.
    if (!closed_) {
        closed_ = true;
        if (closeQuery_)
            closeQuery_();
    }
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The laid-out size is the outer size: where a window manager adds a frame, the client area gives way.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frameKnown_ || (frame.width() <= 0 && frame.height() <= 0))
        return;
    frameKnown_ = true;
    const bool atLaidOutSize = size() == laidOutSize_;
    laidOutSize_ = QSize(kOuterWidth, kOuterHeight) - frame;
    setMinimumSize(laidOutSize_);
    if (atLaidOutSize)
        resize(laidOutSize_);
    placeControls();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void MainWindow::placeControls()
{
    anchors_.place(size() - laidOutSize_);
    statusBar_->setGeometry(0, height() - StatusBar::kHeight, width(), StatusBar::kHeight);
}
