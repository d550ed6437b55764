/*
 * Starts the program through AppTest, shows its window and waits until it is active, then drives
 * it with key clicks, key sequences and help events. The checks read back the RunningProgram's
 * parts: the window's controls found by ControlNames, the dialog stub's requests, the browser
 * stub's addresses, the recording player and the state. Each test builds its own program in SetUp
 * and leaves it in the fixture's unique_ptr. The window has to be active before any press, because
 * focusWidget() and key delivery refer to the active window.
 */
#include "support/AppFixture.h"

#include "app/ControlNames.h"
#include "app/StatusBar.h"
#include "platform/TextCodec.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

// The main window without a mouse: Enter and keys press buttons, the focus stays where the user put it,
// lists carry their labels' names, the status bar's panes are reached with Tab, edits can be undone.
class KeyboardTest : public AppTest {
protected:
    void SetUp() override
    {
        app = start();
        app->window.show();
        app->window.activateWindow();
        // Fails the test at once if the window never becomes active, because every focus check
        // after this would fail for that reason alone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window));
    }

    QPlainTextEdit* box() const { return app->window.textBox(); }
    QPushButton* button(const char* name) const { return app->control<QPushButton>(name); }
    StatusBar* bar() const { return app->control<StatusBar>(ControlNames::statusBar); }

    std::unique_ptr<RunningProgram> app;
};

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAndKeysPressTheirs)
{
    box()->setPlainText(QStringLiteral("你好。"));
    // Each of the seven buttons is pressed with both Return and the keypad's Enter. Each key gets
    // a fresh spy, so a button that reacts twice or not at all fails with a count other than 1.
    for (const char* name :
         {ControlNames::clearButton, ControlNames::pasteButton, ControlNames::importButton, ControlNames::stopButton,
          ControlNames::defaultsButton, ControlNames::startButton, ControlNames::saveButton}) {
        SCOPED_TRACE(name);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QSignalSpy clicked(button(name), &QPushButton::clicked);
            button(name)->setFocus();
            QTest::keyClick(button(name), key);
            EXPECT_EQ(clicked.count(), 1);
        }
    }

    // A window-wide shortcut and the name of the button it has to click.
    struct Row {
        QKeySequence key;
        const char* button;
    };
    const Row rows[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), ControlNames::importButton},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ControlNames::saveButton},
        {QKeySequence(Qt::Key_F5), ControlNames::startButton},
        {QKeySequence(Qt::Key_Escape), ControlNames::stopButton},
    };
    // The Enter presses above clicked the import button too, so the requests are cleared here and
    // the check at the end sees only what Ctrl+O caused.
    app->dialogs.fileRequests.clear();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        QSignalSpy clicked(button(row.button), &QPushButton::clicked);
        // Focus sits in the text box, not on the button, so the key has to work from anywhere in
        // the window.
        box()->setFocus();
        QTest::keySequence(box(), row.key);
        // The click may arrive only after an event-loop turn, so the spy is polled for up to two
        // seconds rather than read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000));
        // The key is told where the mouse user looks for it.
        EXPECT_TRUE(button(row.button)->toolTip().contains(row.key.toString(QKeySequence::NativeText)));
    }
    // The keys reached the buttons' work: the import dialog was asked for.
    EXPECT_FALSE(app->dialogs.fileRequests.empty());
}

TEST_F(KeyboardTest, TheFocusStaysOnTheStartButtonThroughARun)
{
    box()->setPlainText(QStringLiteral("你好，世界。"));
    QPushButton* start = button(ControlNames::startButton);
    // Every widget that gets the focus from the Space press onward is collected here.
    QWidgetList focused;
    const QObject watching;
    // The watching object is the connection's context, so the connection is dropped when the test
    // returns and the lambda can no longer reach the destroyed locals.
    QObject::connect(qApp, &QApplication::focusChanged, &watching, [&](QWidget*, QWidget* now) { focused << now; });
    start->setFocus();
    // Forgets the change caused by the setFocus just above, so only changes made during the run
    // are counted.
    focused.clear();
    QTest::keyClick(start, Qt::Key_Space);
    // Checked right after the press: the run has to have finished and handed a sound to the
    // recording player before keyClick returns.
    ASSERT_FALSE(app->wavPlayer.lastImage.empty()) << "the run did not end with speech";
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), start);
    // Never on 保存语音 meanwhile, where an impatient Enter would save the last result.
    EXPECT_FALSE(focused.contains(button(ControlNames::saveButton)));

    // A focus the user moved during the run stays where it went.
    app->window.showSynthesisBusy(true);
    box()->setFocus();
    app->window.showSynthesisBusy(false);
    EXPECT_EQ(QApplication::focusWidget(), box());
}

TEST_F(KeyboardTest, TheStatusBarsPanesOpenTheFeedbackWindowAndTheSite)
{
    int feedbackOpened = 0;
    app->window.setFeedbackOpener([&] { ++feedbackOpened; });
    button(ControlNames::saveButton)->setFocus();
    // In the tab order the save button comes right before the status text pane, so one Tab lands
    // on pane 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bar()->pane(1));
    QTest::keyClick(bar()->pane(1), Qt::Key_Return);
    EXPECT_EQ(feedbackOpened, 1);
    EXPECT_EQ(app->state.online.ProductNumber, 10);

    // The next Tab passes over pane 2 and lands on the address pane, pane 3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bar()->pane(3));
    QTest::keyClick(bar()->pane(3), Qt::Key_Space);
    ASSERT_EQ(app->browser.opened.size(), 1u);
    // The address handed to the browser is exactly the text the pane shows.
    EXPECT_EQ(QString::fromStdString(app->browser.opened[0]), bar()->pane(3)->text());
    // Still one: the site pane did not open the feedback window as well.
    EXPECT_EQ(feedbackOpened, 1);
}

TEST_F(KeyboardTest, ListsAndTheTextBoxCarryTheNamesTheirLabelsShow)
{
    const auto accessible = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };
    const QList<QComboBox*> lists = app->window.findChildren<QComboBox*>();
    // Eleven lists, the same as the QComboBox rows in MainWindowTest's control table.
    ASSERT_EQ(lists.size(), 11);
    for (QComboBox* list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        QLabel* label = nullptr;
        // Every label is searched; if several have this list as their buddy, the last one found is
        // the one expected.
        for (QLabel* candidate : app->window.findChildren<QLabel*>())
            if (candidate->buddy() == list)
                label = candidate;
        ASSERT_NE(label, nullptr);
        // A screen reader finds the list's name in the label that labels it (and then its group's).
        const auto labelledBy = accessible(list)->relations(QAccessible::Label);
        ASSERT_FALSE(labelledBy.isEmpty());
        EXPECT_EQ(labelledBy.front().first->object(), label);
    }
    EXPECT_EQ(accessible(box())->text(QAccessible::Name), QStringLiteral("输入文本"));
}

TEST_F(KeyboardTest, ClearPasteAndImportAreUndoneWithCtrlZ)
{
    const QString original = QStringLiteral("原来的文本");
    const auto undo = [this] { QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [this] { QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };
    // The file holds GBK bytes, as the import reads them.
    const auto file = runDir.file("import.txt");
    TempDir::write(file, gbk("导入的文本"));
    // 1025 characters of two GBK bytes each make 2050 bytes, so the paste keeps 1024 characters,
    // exactly 2048 bytes.
    const QString longText = QString(1025, QChar(u'中'));

    struct Row {
        const char* action;
        std::function<void()> run;
        QString after;
    };
    const Row rows[] = {
        {"清空", [&] { app->window.ClearText(); }, QString()},
        {"粘贴",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("粘贴的文本"));
             app->window.PasteText();
         },
         QStringLiteral("粘贴的文本")},
        // A paste cut to the limit comes back whole in one step, not cut again.
        {"粘贴过长",
         [&] {
             QApplication::clipboard()->setText(longText);
             app->window.PasteText();
         },
         longText.left(1024)},
        {"导入",
         [&] {
             app->dialogs.fileAnswers.push_back(file);
             app->window.ImportTextFile();
         },
         QStringLiteral("导入的文本")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // Every row starts from the same text, with the focus in the box so that Ctrl+Z and
        // Ctrl+Shift+Z go to its undo stack.
        box()->setPlainText(original);
        box()->setFocus();
        row.run();
        EXPECT_EQ(box()->toPlainText(), row.after);
        undo();
        EXPECT_EQ(box()->toPlainText(), original);
        // After the undo the count has to be right again: 原来的文本 is five characters of two GBK
        // bytes each, 10 bytes.
        EXPECT_EQ(app->control<QLabel>(ControlNames::charCountLabel)->text(), QStringLiteral("字符数：10/2048"));
        redo();
        EXPECT_EQ(box()->toPlainText(), row.after);
    }

    // A character typed into a full box goes at once; Ctrl+Z then does not bring it back to be cut again.
    const QString full(2048, u'a');
    // 2048 single-byte characters fill the limit exactly, so the typed x makes 2049 and is taken
    // away.
    box()->setPlainText(full);
    box()->moveCursor(QTextCursor::End);
    QTest::keyClicks(box(), QStringLiteral("x"));
    ASSERT_EQ(box()->toPlainText(), full);
    undo();
    EXPECT_EQ(box()->toPlainText(), full);
    // setPlainText clears the undo history, so an empty stack shows that neither the typing nor
    // its removal left an undo step.
    EXPECT_FALSE(box()->document()->isUndoAvailable());
}

TEST_F(KeyboardTest, TheStatusPanesTooltipShowsTheWholeText)
{
    const QString text = QStringLiteral("启动会话失败，请检查appid是否可用，一个比状态栏更长的说明");
    // SetStatusText takes the converted string, not a QString.
    app->window.SetStatusText(fromQString(text));
    QLabel* pane = bar()->pane(1);
    const QPoint inside = pane->geometry().center();
    // The help event goes to the bar, not the pane, at the pane's centre, so the bar has to find
    // which pane lies under the point.
    QHelpEvent help(QEvent::ToolTip, inside, bar()->mapToGlobal(inside));
    QApplication::sendEvent(bar(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), text);

    // Over a pane without a tooltip the tip goes.
    const QPoint label = bar()->pane(0)->geometry().center();
    QHelpEvent none(QEvent::ToolTip, label, bar()->mapToGlobal(label));
    QApplication::sendEvent(bar(), &none);
    // The tooltip may hide only after an event-loop turn, so its disappearance is waited for.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}
