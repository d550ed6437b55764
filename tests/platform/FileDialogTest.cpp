/*
 * Drives the program's file dialog through QtDialogs::chooseFile, while a hook passed to
 * whenModalOpens reads the dialog once it is modal and then leaves it or accepts a file. The suite
 * first installs Chinese Qt texts, so the type column and the dates are checked in Chinese.
 * Filters are passed through gbk as label|pattern pairs joined by bars. One test follows which
 * directory each new dialog opens in, depending on whether rememberDirectory was called after a
 * choice. Another checks that a save takes the suffix of the type picked in the list.
 */
#include "platform/QtDialogs.h"
#include "platform/QtTranslation.h"
#include "platform/TextCodec.h"
#include "support/ModalDialogs.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

// The program's file dialog: what its list shows, read without opening a file, and where it opens.
class FileDialogTest : public ::testing::Test {
protected:
    // Runs once before any test in the suite; the Chinese type names expected below, such as 文件夹,
    // rely on it.
    static void SetUpTestSuite() { ASSERT_TRUE(installChineseQtTexts(*QCoreApplication::instance())); }

    // gtest builds a new fixture for each test, so each test gets its own QtDialogs and an empty
    // temporary directory.
    QtDialogs dialogs;
    TempDir dir;
};

TEST_F(FileDialogTest, TheListTellsTypesByNameInChineseWithChineseDates)
{
    // Three entries: a folder, a file whose name gives its type, and one whose type only its
    // content would show. The loaded check below waits for exactly three rows.
    std::filesystem::create_directory(dir.file("文件夹一"));
    TempDir::write(dir.file("a.txt"), "text");
    // A PDF without a name that says so: only reading it would tell (as a read of /proc/kmsg never returns).
    TempDir::write(dir.file("notes"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");

    // Keyed by the name column, so rows are found whatever order the view sorts them in.
    std::map<QString, QStringList> rows;
    // The hook only reads; it accepts nothing, so chooseFile is expected to return no file.
    whenModalOpens([&](QWidget* dialog) {
        // Found by the object name Qt gives the detail list in its widget-based file dialog.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel* model = view->model();
        // The model fills rows and the type column asynchronously, so this polls until all three
        // rows have a non-empty column 2, the type.
        const auto loaded = [&] {
            const QModelIndex root = view->rootIndex();
            if (model->rowCount(root) != 3)
                return false;
            for (int row = 0; row < 3; ++row)
                if (model->index(row, 2, root).data().toString().isEmpty())
                    return false;
            return true;
        };
        // The ten-second bound makes a type column that never fills fail here instead of hanging
        // the test.
        ASSERT_TRUE(QTest::qWaitFor(loaded, 10000));
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < 3; ++row) {
            QStringList columns;
            // Columns 0 to 3 are name, size, type and date modified; the checks below use 2 and 3.
            for (int column = 0; column < 4; ++column)
                columns << model->index(row, column, root).data().toString();
            rows[columns.front()] = columns;
        }
    });
    FileDialogRequest request;
    // One filter that matches everything, so all three entries are listed.
    request.filter = gbk("所有文件|*");
    request.directory = dir.path();
    EXPECT_FALSE(dialogs.chooseFile(request).has_value());

    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[QStringLiteral("文件夹一")][2], QStringLiteral("文件夹"));
    // notes has no suffix, so it must get the generic file type rather than one found by reading
    // it.
    EXPECT_EQ(rows[QStringLiteral("notes")][2], QStringLiteral("文件"));
    const QString textType = rows[QStringLiteral("a.txt")][2];
    // The type of a.txt must be a translated description, not one containing the English word.
    EXPECT_FALSE(textType.contains(QStringLiteral("text"), Qt::CaseInsensitive)) << textType.toStdString();
    const QDateTime modified = QFileInfo(QString::fromStdString(dir.file("a.txt").string())).lastModified();
    // The date must equal the file's own modification time in the Chinese short format.
    EXPECT_EQ(rows[QStringLiteral("a.txt")][3],
              QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
    // Any ASCII letter, such as an English month name or AM/PM marker, means part of the date was
    // left untranslated.
    for (const QChar c : rows[QStringLiteral("a.txt")][3])
        EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << rows[QStringLiteral("a.txt")][3].toStdString();
}

TEST_F(FileDialogTest, ItOpensWhereAFileWasLastUsedNotWhereOneFailed)
{
    // start is the request's own directory, failed holds the file chosen but not used, and used is
    // the one remembered later.
    for (const char* name : {"start", "failed", "used"})
        std::filesystem::create_directory(dir.file(name));
    TempDir::write(dir.file("failed") / "x.txt", "x");
    // Opens a dialog for request and records where it opened; when choose is given, it selects and
    // accepts that file. The directory comes back as a string to compare with the temporary paths.
    const auto shown = [&](const FileDialogRequest& request, const std::filesystem::path& choose = {}) {
        QString directory;
        whenModalOpens([&](QWidget* dialog) {
            auto* files = static_cast<QFileDialog*>(dialog);
            directory = files->directory().absolutePath();
            if (!choose.empty()) {
                files->selectFile(QString::fromStdString(choose.string()));
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        const auto chosen = dialogs.chooseFile(request);
        // A dialog closed without a choice yields no value; one accepted with a file yields one.
        EXPECT_EQ(chosen.has_value(), !choose.empty());
        return directory.toStdString();
    };
    FileDialogRequest startHere;
    startHere.filter = gbk("文本文档(*.txt)|*.txt");
    startHere.directory = dir.file("start");
    // No directory is set, so where this dialog opens depends only on what the dialogs object
    // keeps.
    FileDialogRequest anywhere;
    anywhere.filter = startHere.filter;

    EXPECT_EQ(shown(startHere), dir.file("start").string());
    // A file chosen there that could not be used: the next dialog does not go back there.
    shown(anywhere, dir.file("failed") / "x.txt");
    // Choosing x.txt in failed did not move the next dialog there; it still opens in start.
    EXPECT_EQ(shown(anywhere), dir.file("start").string());
    // One that was used: the next dialog starts beside it.
    dialogs.rememberDirectory(dir.file("used") / "y.txt");
    // rememberDirectory takes a file path and the next dialog opens in its parent; y.txt need not
    // exist.
    EXPECT_EQ(shown(anywhere), dir.file("used").string());
}

TEST_F(FileDialogTest, ASaveTakesTheTypeChosenInTheList)
{
    FileDialogRequest request;
    request.save = true;
    request.fileName = gbk("合成语音.wav");
    // Three label|pattern pairs make three entries in the type list, which the hook checks with
    // count().
    request.filter = gbk("文本文档(*.wav)|*.wav|MP3 音频(*.mp3)|*.mp3|FLAC 音频(*.flac)|*.flac");
    request.directory = dir.path();
    // The proposed name and one of some other type take the chosen type; a name typed without one gets it.
    for (const auto& [typed, saved] :
         std::vector<std::pair<QString, std::string>>{{QString(), "合成语音.flac"},
                                                      {QStringLiteral("第一章"), "第一章.flac"},
                                                      {QStringLiteral("a.txt"), "a.flac"}}) {
        SCOPED_TRACE(saved);
        // The init-capture copies typed, because a structured binding cannot be captured directly
        // before C++20.
        whenModalOpens([&, typed = typed](QWidget* dialog) {
            auto* files = static_cast<QFileDialog*>(dialog);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->count(), 3);
            // An empty typed keeps the proposed name 合成语音.wav.
            if (!typed.isEmpty())
                name->setText(typed);
            // setCurrentIndex emits neither activated signal, which Qt sends only for user picks,
            // so both are emitted by hand below.
            types->setCurrentIndex(2);
            // As a pick in the list does.
            emit types->activated(2);
            emit types->textActivated(types->itemText(2));
            QMetaObject::invokeMethod(files, "accept");
        });
        const auto chosen = dialogs.chooseFile(request);
        ASSERT_TRUE(chosen.has_value());
        // Only the file name is compared: 第一章 becomes 第一章.flac and a.txt becomes a.flac.
        EXPECT_EQ(chosen->filename().string(), saved);
    }
}
