/*
 * Checks that, once installChineseQtTexts has run, the standard buttons, labels and titles of
 * message boxes and file dialogs shown through QtDialogs come out in Chinese. Each test hands
 * whenModalOpens a callback before making the call that shows the dialog, and the callback reads
 * the dialog's texts. chooseFile is expected to come back empty in every case here.
 */
#include "platform/QtTranslation.h"
#include "platform/QtDialogs.h"
#include "platform/TextCodec.h"
#include "support/ModalDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Without the keyboard mnemonic: "打开(&O)" reads "打开".
QString withoutMnemonic(QString text)
{
    // Matches a parenthesised mnemonic letter such as "(&O)", with or without the ampersand. Any
    // ampersand left over is then removed, so "&Open" reads "Open".
    static const QRegularExpression mnemonic(QStringLiteral("\\(&?[A-Za-z]\\)"));
    return text.remove(mnemonic).remove(u'&');
}

QStringList buttonTexts(QWidget* dialog)
{
    QStringList texts;
    // Takes the first button box under the dialog. Sorting the texts afterwards makes the
    // comparison independent of the order in which the style lays out the buttons.
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
        texts << withoutMnemonic(button->text());
    texts.sort();
    return texts;
}

QString labelTexts(QWidget* dialog)
{
    QStringList texts;
    // Only visible labels are collected. They are joined with '|' so that the tests can search the
    // result with contains.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible())
            texts << withoutMnemonic(label->text());
    return texts.join(u'|');
}

} // namespace

// Qt's own texts are Chinese whatever the machine's locale: the tests run under C.UTF-8.
class QtTranslationTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, on the running application, before any dialog is built.
    static void SetUpTestSuite() { ASSERT_TRUE(installChineseQtTexts(*QCoreApplication::instance())); }

    // Each test gets its own QtDialogs.
    QtDialogs dialogs;
};

TEST_F(QtTranslationTest, MessageBoxButtonsAreChinese)
{
    struct Row {
        BoxButtons buttons;
        QStringList texts;
    };
    const Row rows[] = {
        {BoxButtons::Ok, {QStringLiteral("确定")}},
        {BoxButtons::OkCancel, {QStringLiteral("取消"), QStringLiteral("确定")}},
        {BoxButtons::YesNo, {QStringLiteral("否"), QStringLiteral("是")}},
    };
    for (const Row& row : rows) {
        // The trace shows the button set as its integer value.
        SCOPED_TRACE(static_cast<int>(row.buttons));
        QStringList shown;
        whenModalOpens([&](QWidget* dialog) { shown = buttonTexts(dialog); });
        dialogs.showBox({gbk("导出成功:"), {}, row.buttons, BoxIcon::Information});
        // Sorted the same way as buttonTexts, so the row lists buttons in any order.
        QStringList expected = row.texts;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(QtTranslationTest, FileDialogIsChinese)
{
    QStringList buttons;
    QString labels;
    QString title;
    whenModalOpens([&](QWidget* dialog) {
        buttons = buttonTexts(dialog);
        labels = labelTexts(dialog);
        title = dialog->windowTitle();
    });
    FileDialogRequest open;
    open.filter = gbk("文本文档(*.txt)|*.txt");
    EXPECT_FALSE(dialogs.chooseFile(open).has_value());
    EXPECT_EQ(title, QStringLiteral("打开"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("打开")}));
    // "Look in", "File name", "Files of type".
    EXPECT_TRUE(labels.contains(QStringLiteral("查找范围"))) << labels.toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("文件名"))) << labels.toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("文件类型"))) << labels.toStdString();

    // The save request presets a file name, and its dialog is expected to carry a title and an
    // accept button that differ from the open dialog's.
    FileDialogRequest save;
    save.save = true;
    save.fileName = gbk("合成语音.wav");
    whenModalOpens([&](QWidget* dialog) {
        buttons = buttonTexts(dialog);
        title = dialog->windowTitle();
    });
    EXPECT_FALSE(dialogs.chooseFile(save).has_value());
    EXPECT_EQ(title, QStringLiteral("另存为"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("保存"), QStringLiteral("取消")}));
}
