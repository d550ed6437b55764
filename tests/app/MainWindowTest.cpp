/*
 * Starts the program through AppTest without showing the window, and checks it against fixed
 * expectations. A table gives every control's object name, class, parent, geometry and caption.
 * Other tests check the status bar's four panes and what clicks on each one do, and the count
 * label in GBK bytes. They check how typing, pasting and importing keep to the 2048-byte limit,
 * what failed imports report, and that status text is painted at once. The tab order and whether
 * list items fit when open or closed are checked too. Tests that need real geometry, focus or
 * painting show the window themselves.
 */
#include "support/AppFixture.h"

#include "app/StatusBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <functional>

namespace {

// One expected control: its object name, its exact class name, its parent's object name, its
// geometry in the parent's coordinates, and its caption, where nullptr means the caption is not
// checked.
struct ControlRow {
    const char* name;
    const char* kind;
    const char* parent;
    QRect geometry;
    const char* caption;
};

// Captions and names are UTF-8 literals, turned into QString with fromUtf8 when compared. The
// count label's 24 is the count for the text the window starts with.
const ControlRow kControls[] = {
    {"分组框4", "QGroupBox", "主窗口", {8, 5, 376, 419}, "输入文本"},
    {"编辑框_合成文本", "QPlainTextEdit", "分组框4", {12, 21, 352, 360}, "请在这里输入要合成的文本"},
    {"标签_字符", "QLabel", "分组框4", {10, 389, 130, 24}, "字符数：24/2048"},
    {"按钮4", "QPushButton", "分组框4", {142, 389, 40, 25}, "清空"},
    {"按钮3", "QPushButton", "分组框4", {184, 389, 40, 25}, "粘贴"},
    {"按钮1", "QPushButton", "分组框4", {226, 389, 81, 25}, "导入TXT文本"},
    {"按钮2", "QPushButton", "分组框4", {311, 389, 56, 25}, "停止播放"},
    {"分组框2", "QGroupBox", "主窗口", {392, 5, 264, 99}, "①发音人选择"},
    {"标签1", "QLabel", "分组框2", {21, 32, 56, 15}, "引擎类型："},
    {"组合框_引擎类型", "QComboBox", "分组框2", {83, 29, 161, 20}, nullptr},
    {"标签5", "QLabel", "分组框2", {33, 63, 46, 15}, "发音人："},
    {"组合框_发音人", "QComboBox", "分组框2", {83, 60, 161, 20}, nullptr},
    {"分组框3", "QGroupBox", "主窗口", {392, 114, 264, 99}, "②声音特征设置"},
    {"标签3", "QLabel", "分组框3", {8, 32, 34, 13}, "语速："},
    {"组合框_语速", "QComboBox", "分组框3", {43, 29, 86, 20}, nullptr},
    {"标签4", "QLabel", "分组框3", {135, 32, 34, 13}, "音量："},
    {"组合框_音量", "QComboBox", "分组框3", {170, 29, 86, 20}, nullptr},
    {"标签8", "QLabel", "分组框3", {8, 66, 40, 13}, "背景音："},
    {"组合框_背景音", "QComboBox", "分组框3", {55, 63, 49, 20}, nullptr},
    {"标签12", "QLabel", "分组框3", {111, 66, 56, 13}, "数字发音："},
    {"组合框_数字发音", "QComboBox", "分组框3", {170, 63, 86, 20}, nullptr},
    {"分组框1", "QGroupBox", "主窗口", {392, 224, 264, 128}, "③高级设置"},
    {"标签7", "QLabel", "分组框1", {8, 28, 56, 13}, "文本编码："},
    {"组合框_文本编码", "QComboBox", "分组框1", {67, 25, 61, 20}, nullptr},
    {"标签6", "QLabel", "分组框1", {135, 28, 53, 13}, "文本类型："},
    {"组合框_文本类型", "QComboBox", "分组框1", {194, 25, 61, 20}, nullptr},
    {"标签10", "QLabel", "分组框1", {8, 62, 56, 13}, "音频格式："},
    {"组合框_音频格式", "QComboBox", "分组框1", {67, 59, 187, 20}, nullptr},
    {"标签9", "QLabel", "分组框1", {8, 96, 56, 13}, "音频编码："},
    {"组合框_音频编码", "QComboBox", "分组框1", {67, 93, 61, 20}, nullptr},
    {"标签2", "QLabel", "分组框1", {135, 96, 56, 13}, "压缩等级："},
    {"组合框_压缩等级", "QComboBox", "分组框1", {194, 93, 61, 20}, nullptr},
    {"按钮_开始合成", "QPushButton", "主窗口", {474, 367, 98, 56}, "开始合成"},
    {"按钮_恢复默认", "QPushButton", "主窗口", {400, 391, 64, 32}, "默认值"},
    {"按钮_保存语音", "QPushButton", "主窗口", {583, 391, 64, 32}, "保存语音"},
    {"按钮_暂停播放", "QPushButton", "主窗口", {579, 360, 72, 25}, "暂停播放(&P)"},
};

// Reads the visible text in the way each widget kind keeps it; any other kind gives an empty
// string. This is why rows for lists carry no caption.
QString caption(const QWidget* widget)
{
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText();
    return {};
}

QString repeat(const QString& piece, int count)
{
    return piece.repeated(count);
}

} // namespace

class MainWindowTest : public AppTest {
protected:
    // The window is not shown here; a test that needs real layout, focus or painting shows it
    // itself.
    void SetUp() override { app = start(); }

    QPlainTextEdit* box() const { return app->window.textBox(); }
    QString countLabel() const { return app->control<QLabel>("标签_字符")->text(); }
    // Pane 1 is the pane where status messages appear.
    QString status() const { return app->control<StatusBar>("状态条1")->pane(1)->text(); }

    std::unique_ptr<RunningProgram> app;
};

TEST_F(MainWindowTest, EveryControlHasItsNameKindParentPlaceAndCaption)
{
    EXPECT_EQ(app->window.size(), QSize(671, 482));
    EXPECT_EQ(app->window.windowTitle(), QStringLiteral("朗雀语音合成工具V2.1"));
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        QWidget* widget = app->control(row.name);
        ASSERT_NE(widget, nullptr);
        // Compares the most-derived class name, so a subclass under another name fails even where
        // it would behave the same.
        EXPECT_STREQ(widget->metaObject()->className(), row.kind);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromUtf8(row.parent));
        const auto* label = qobject_cast<const QLabel*>(widget);
        // Labels that name a list get a looser check, since their width follows the caption. Every
        // other widget has to match the table's rectangle exactly.
        if (label != nullptr && label->buddy() != nullptr) {
            // A label that names a list is as wide as its caption needs, up to the list.
            EXPECT_EQ(widget->geometry().topLeft(), row.geometry.topLeft());
            EXPECT_EQ(widget->height(), row.geometry.height());
            EXPECT_GE(widget->width(), row.geometry.width());
            // right() is x + width - 1, so a right edge below the list's x means the label never
            // overlaps its list.
            EXPECT_LT(widget->geometry().right(), label->buddy()->x());
        } else {
            EXPECT_EQ(widget->geometry(), row.geometry);
        }
        if (row.caption != nullptr) {
            EXPECT_EQ(caption(widget), QString::fromUtf8(row.caption));
        }
    }
}

TEST_F(MainWindowTest, StatusBarHasFourPanesAlongTheBottom)
{
    auto* bar = app->control<StatusBar>("状态条1");
    ASSERT_NE(bar, nullptr);
    app->window.show();
    // Lets the layout that follows show take effect before any geometry is read.
    QApplication::processEvents();
    // bottom() is y + height - 1, so this puts the bar on the window's last pixel row.
    EXPECT_EQ(bar->geometry().bottom(), app->window.height() - 1);
    EXPECT_EQ(bar->width(), app->window.width());
    EXPECT_EQ(bar->pane(0)->width(), 70);
    EXPECT_EQ(bar->pane(1)->width(), 200);
    EXPECT_EQ(bar->pane(2)->width(), 70);
    // The first three panes take 70 + 200 + 70 = 340 pixels, and the address pane takes the rest
    // of the bar.
    EXPECT_EQ(bar->pane(3)->width(), bar->width() - 340);
    EXPECT_EQ(bar->pane(0)->text(), QStringLiteral("当前状态："));
    EXPECT_EQ(bar->pane(2)->text(), QStringLiteral("软件官网："));
    EXPECT_TRUE(bar->pane(3)->text().startsWith(QStringLiteral("http://")));

    app->window.SetStatusText(gbk("已成功连接服务器"));
    EXPECT_EQ(bar->pane(1)->text(), QStringLiteral("已成功连接服务器"));
}

TEST_F(MainWindowTest, StatusBarPressOpensFeedbackOnTheLeftAndTheSiteOnTheRight)
{
    int feedbackOpened = 0;
    app->window.setFeedbackOpener([&] { ++feedbackOpened; });
    auto* bar = app->control<StatusBar>("状态条1");
    app->window.show();

    // The panes span x 0–69, 70–269, 270–339 and 340 onward. x = 100 falls in the status pane.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(feedbackOpened, 1);
    EXPECT_EQ(app->state.online.ProductNumber, 10);
    EXPECT_TRUE(app->browser.opened.empty());

    // x = 269 is the status pane's last pixel, 70 + 200 - 1, and it still opens feedback.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(269, 10));
    EXPECT_EQ(feedbackOpened, 2);

    // x = 300 is in the 软件官网： label pane, which opens the site just as the address pane does;
    // hence two opened addresses.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, 10));
    ASSERT_EQ(app->browser.opened.size(), 2u);
    EXPECT_EQ(app->browser.opened[0], bar->pane(3)->text().toStdString());
    EXPECT_EQ(feedbackOpened, 2);

    // A right-click opens nothing.
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(100, 10));
    EXPECT_EQ(feedbackOpened, 2);
}

TEST_F(MainWindowTest, CountsGbkBytesWithLineBreaksAsTwo)
{
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：24/2048"));
    box()->setPlainText(QStringLiteral("ab\n中"));
    // a and b are 1 byte each, the line break counts 2 and 中 counts 2, so 1 + 1 + 2 + 2 = 6.
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：6/2048"));
    app->window.ClearText();
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：0/2048"));
    EXPECT_TRUE(box()->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, TypingIntoAFullBoxKeepsTheLimitAndTheCaret)
{
    // 1000 × 2 bytes + 48 × 1 byte = 2048 bytes, the limit exactly.
    box()->setPlainText(repeat(QStringLiteral("中"), 1000) + repeat(QStringLiteral("a"), 48));
    ASSERT_EQ(countLabel(), QStringLiteral("字符数：2048/2048"));
    const QString full = box()->toPlainText();
    box()->setFocus();

    // At the end: the typed character goes away again at once, and the status pane says why.
    box()->moveCursor(QTextCursor::End);
    QTest::keyClicks(box(), QStringLiteral("x"));
    EXPECT_EQ(box()->toPlainText(), full);
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：2048/2048"));
    EXPECT_EQ(status(), QStringLiteral("超过2048字节，已截去1字节"));

    // In the middle: the text's last bytes make room, and the caret stays after the typed character.
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(10);
    box()->setTextCursor(cursor);
    // Each typed letter pushes a one-byte a off the end. The text keeps its 1048 characters, 10 +
    // 2 + 1036, and the caret ends after z, at position 12.
    QTest::keyClicks(box(), QStringLiteral("yz"));
    EXPECT_EQ(box()->toPlainText(), full.left(10) + QStringLiteral("yz") + full.mid(10, full.size() - 12));
    EXPECT_EQ(box()->textCursor().position(), 12);
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：2048/2048"));

    // A Chinese character typed into a box that ends in one: the last character, two bytes, is dropped whole.
    box()->setPlainText(repeat(QStringLiteral("中"), 1024));
    cursor = box()->textCursor();
    cursor.setPosition(0);
    box()->setTextCursor(cursor);
    QTest::keyClicks(box(), QStringLiteral("a"));
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("a") + repeat(QStringLiteral("中"), 1023));
    // One byte for a plus 1023 × 2 bytes gives 2047.
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：2047/2048"));
}

TEST_F(MainWindowTest, PastingCutsToTheLimitSaysByHowMuchAndAnImageEmptiesTheBox)
{
    // 1025 × 2 = 2050 bytes, so two bytes, one character, are cut.
    QApplication::clipboard()->setText(repeat(QStringLiteral("中"), 1025));
    app->window.PasteText();
    EXPECT_EQ(box()->toPlainText(), repeat(QStringLiteral("中"), 1024));
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：2048/2048"));
    EXPECT_EQ(status(), QStringLiteral("超过2048字节，已截去2字节"));

    // An odd limit cut inside a character drops the orphaned lead byte; line breaks count two bytes.
    QApplication::clipboard()->setText(QStringLiteral("a") + repeat(QStringLiteral("文"), 1024)
                                       + QStringLiteral("\r\nb\nc"));
    // The text counts 1 + 2048 + 2 (CR LF as one break) + 1 + 2 + 1 = 2055 bytes. The 2048-byte
    // cut ends on the lead byte of the 1024th 文, which is dropped too, so 1 + 1023 × 2 = 2047
    // bytes are kept and 2055 - 2047 = 8 are reported.
    app->window.PasteText();
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("a") + repeat(QStringLiteral("文"), 1023));
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：2047/2048"));
    EXPECT_EQ(status(), QStringLiteral("超过2048字节，已截去8字节"));

    // Characters GBK lacks count as the one byte of their "?" stand-in; a text within the limit says nothing.
    app->window.SetStatusText("");
    QApplication::clipboard()->setText(QStringLiteral("😀é"));
    app->window.PasteText();
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：3/2048"));
    EXPECT_EQ(status(), QString());

    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(image);
    // The clipboard holds only an image, so there is no text to paste and the box ends up empty.
    app->window.PasteText();
    EXPECT_TRUE(box()->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ImportReadsTheFileAsGbkAndCutsIt)
{
    const auto file = runDir.file("long.txt");
    // 3000 single-byte characters; the import keeps the first 2048.
    TempDir::write(file, std::string(3000, 'k'));
    app->dialogs.fileAnswers.push_back(file);
    app->window.ImportTextFile();
    ASSERT_EQ(app->dialogs.fileRequests.size(), 1u);
    // save false: the request was for an open dialog, not a save dialog.
    EXPECT_FALSE(app->dialogs.fileRequests[0].save);
    EXPECT_EQ(utf8(app->dialogs.fileRequests[0].filter), "文本文档(*.txt)|*.txt");
    EXPECT_EQ(box()->toPlainText(), QString(2048, u'k'));

    // GBK bytes, CR LF line breaks, and the text ends at the first NUL.
    TempDir::write(file, gbk("第一行\r\n第二行") + std::string("\0tail", 5));
    app->dialogs.fileAnswers.push_back(file);
    app->window.ImportTextFile();
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("第一行\n第二行"));
    // Six characters of 2 bytes each plus 2 bytes for the line break make 14.
    EXPECT_EQ(countLabel(), QStringLiteral("字符数：14/2048"));
    // The text handed to synthesis is GBK again, with the line break written back as CR LF.
    EXPECT_EQ(app->window.synthesisText(), gbk("第一行\r\n第二行"));
}

TEST_F(MainWindowTest, ImportCancelledOrFailedLeavesTheText)
{
    box()->setPlainText(QStringLiteral("保留"));
    // No answer is queued, so the dialog stub returns nothing. This counts as a cancel, and a
    // cancel shows no message.
    app->window.ImportTextFile(); // cancelled
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("保留"));
    EXPECT_TRUE(app->dialogs.messages.empty());

    // The parent directory does not exist either.
    const auto missing = runDir.file("none") / "x.txt";
    app->dialogs.fileAnswers.push_back(missing);
    app->window.ImportTextFile();
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("保留"));
    ASSERT_EQ(app->dialogs.messages.size(), 1u);
    EXPECT_EQ(app->dialogs.messages[0].text, "无法读取文件：" + missing.string() + "\r\n原因：文件或目录不存在");
    EXPECT_EQ(app->dialogs.messages[0].icon, BoxIcon::Warning);

    // A directory given as the file is refused with its own reason.
    app->dialogs.fileAnswers.push_back(runDir.path());
    app->window.ImportTextFile();
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("保留"));
    ASSERT_EQ(app->dialogs.messages.size(), 2u);
    EXPECT_EQ(app->dialogs.messages[1].text, "无法读取文件：" + runDir.path().string() + "\r\n原因：这是一个目录");
}

TEST_F(MainWindowTest, StatusTextIsPaintedAtOnceAndReadsWholeInItsTooltip)
{
    auto* pane = app->control<StatusBar>("状态条1")->pane(1);
    app->window.show();
    QApplication::processEvents();
    int paints = 0;
    QString painted;
    // Counts paint events on the pane and records the text it held at that moment. Returning false
    // lets the paint go ahead.
    struct PaintSpy : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                seen();
            return false;
        }
    } spy;
    spy.seen = [&] {
        ++paints;
        painted = pane->text();
    };
    pane->installEventFilter(&spy);

    // Painted before SetStatusText returns, with no event loop turn: the caller may block next.
    const std::string longText = gbk("启动会话失败，请检查appid是否可用");
    app->window.SetStatusText(longText);
    EXPECT_GE(paints, 1);
    EXPECT_EQ(painted, QStringLiteral("启动会话失败，请检查appid是否可用"));
    EXPECT_EQ(pane->toolTip(), QStringLiteral("启动会话失败，请检查appid是否可用"));
    // The filter is removed before the spy goes out of scope, so the pane does not keep a pointer
    // to a destroyed object.
    pane->removeEventFilter(&spy);
}

TEST_F(MainWindowTest, AnAddressThatCannotBeOpenedIsShownToCopy)
{
    auto* bar = app->control<StatusBar>("状态条1");
    app->window.show();
    // No opener at all, and an opener that finds no browser.
    for (const bool openerStarts : {false, true}) {
        SCOPED_TRACE(openerStarts);
        // opens says whether starting the opener succeeds; shows = false means no page appears
        // either way. Both cases have to end in a message that contains the address, so it can be
        // copied by hand.
        app->browser.opens = openerStarts;
        app->browser.shows = false;
        app->browser.opened.clear();
        app->dialogs.messages.clear();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, 10));
        ASSERT_EQ(app->browser.opened.size(), 1u);
        ASSERT_EQ(app->dialogs.messages.size(), 1u);
        EXPECT_NE(app->dialogs.messages[0].text.find(app->browser.opened[0]), std::string::npos);
    }
    // A browser that shows the page: nothing more to say.
    app->browser.shows = true;
    app->dialogs.messages.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, 10));
    EXPECT_TRUE(app->dialogs.messages.empty());
}

TEST_F(MainWindowTest, TabLeavesTheTextBoxAndRunsDownTheWindow)
{
    app->window.show();
    app->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window));
    box()->setFocus();
    const QString before = box()->toPlainText();
    auto* bar = app->control<StatusBar>("状态条1");
    QStringList order;
    // 22 presses cover the 21 stops and come back to the box, which shows that the order wraps
    // around.
    for (int i = 0; i < 22; ++i) {
        QWidget* focused = QApplication::focusWidget();
        order << (focused == bar->pane(1)       ? QStringLiteral("status pane")
                      : focused == bar->pane(3) ? QStringLiteral("site pane")
                                                : focused->objectName());
        // Tab goes to whichever widget has the focus, so the text box must pass Tab on rather than
        // type it; the check below shows no tab was typed.
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(box()->toPlainText(), before);
    const QStringList expected{"编辑框_合成文本", "按钮4",           "按钮3",           "按钮1",
                               "按钮2",           "组合框_引擎类型", "组合框_发音人",   "组合框_语速",
                               "组合框_音量",     "组合框_背景音",   "组合框_数字发音", "组合框_文本编码",
                               "组合框_文本类型", "组合框_音频格式", "组合框_音频编码", "组合框_压缩等级",
                               "按钮_恢复默认",   "按钮_开始合成",   "按钮_保存语音",   "status pane",
                               "site pane",       "编辑框_合成文本"};
    EXPECT_EQ(order, expected);
}

TEST_F(MainWindowTest, EveryListItemReadsWholeInItsOpenList)
{
    app->window.show();
    QApplication::processEvents();
    // Opens the list's popup and checks that every item's size hint fits the viewport's width,
    // which would otherwise cut the item off.
    auto checkOpenList = [](QComboBox* combo) {
        SCOPED_TRACE(combo->objectName().toStdString());
        combo->showPopup();
        QApplication::processEvents();
        QAbstractItemView* view = combo->view();
        for (int i = 0; i < combo->count(); ++i) {
            SCOPED_TRACE(combo->itemText(i).toStdString());
            const QModelIndex index = view->model()->index(i, 0);
            EXPECT_LE(view->sizeHintForIndex(index).width(), view->viewport()->width());
        }
        combo->hidePopup();
        QApplication::processEvents();
    };
    const OptionLists& lists = app->window.optionLists();
    // Every voice table and every compression-level table, as the user can reach them.
    for (int engine = 0; engine < lists.engineType->count(); ++engine) {
        lists.engineType->setCurrentIndex(engine);
        app->program.catalogue().RebuildVoiceList();
        checkOpenList(lists.voice);
    }
    for (int encoding = 0; encoding < lists.audioEncoding->count(); ++encoding) {
        lists.audioEncoding->setCurrentIndex(encoding);
        app->program.catalogue().RebuildCompressionLevels();
        checkOpenList(lists.compressionLevel);
    }
    // Then every list once more, with its current content.
    for (QComboBox* combo : app->window.findChildren<QComboBox*>())
        checkOpenList(combo);
}

TEST_F(MainWindowTest, NarrowListsShowTheirItemWholeWhenClosed)
{
    struct Row {
        const char* list;
        const char* item;
    };
    const Row rows[] = {
        {"组合框_文本编码", "GB2312"},     {"组合框_文本编码", "GB18030"},
        {"组合框_文本编码", "UNICODE"},    {"组合框_音频编码", "amr-wb-fx"},
        {"组合框_音频编码", "speex-wb"},   {"组合框_压缩等级", "无压缩"},
        {"组合框_文本类型", "ssml"},       {"组合框_背景音", "11"},
        {"组合框_数字发音", "完全字符串"}, {"组合框_音频格式", "audio/L16;rate=16000"},
    };
    app->window.show();
    QApplication::processEvents();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.list) + " " + row.item);
        auto* combo = app->control<QComboBox>(row.list);
        // The compression list is rebuilt for the first audio encoding before 无压缩 is looked up in
        // it.
        if (QString::fromUtf8(row.list) == QStringLiteral("组合框_压缩等级")) {
            app->window.optionLists().audioEncoding->setCurrentIndex(0);
            app->program.catalogue().RebuildCompressionLevels();
        }
        const int index = combo->findText(QString::fromUtf8(row.item));
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The frame is set so the edit field's rectangle comes out as it does for a drawn combo
        // box.
        option.frame = true;
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // The current text's pixel width has to fit within the edit field, less 2 pixels.
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), field.width() - 2);
        // Letters may be narrowed, never made smaller.
        EXPECT_EQ(combo->font().pixelSize(), 12);
    }
}
