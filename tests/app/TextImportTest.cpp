/*
 * Drives the main window's text import and checks what reaches the text box. Each import writes
 * bytes to one file in the run directory, queues that path as the fake file dialog's answer and
 * calls ImportTextFile. The rows cover byte-order marks, UTF-16 recognised without a mark, UTF-8,
 * a GBK fallback, early terminators, and a cut at 2048 bytes that is measured in GBK after
 * conversion. The status pane and the character-count label report the cut. Files that are not
 * regular are refused with a message, and the earlier text is kept.
 */
#include "support/AppFixture.h"

#include "app/ControlNames.h"
#include "app/StatusBar.h"

#include <QLabel>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Writes each UTF-16 unit low byte first; for example u'a' (0x0061) becomes 0x61 0x00. Surrogates
// are already separate units and are written as they are.
std::string utf16Le(const std::u16string& text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Writes the high byte first, so u'a' becomes 0x00 0x61.
std::string utf16Be(const std::u16string& text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

// A count of zero or less gives an empty string.
std::string repeated(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Contains no line break and no ASCII, so UTF-16 without a mark must be recognised from the
// ideographs alone, and the GBK form has an even length.
const std::u16string kSentence = u"今天天气很好，我们去公园散步吧！朗雀把文字读出来。";

// Goes through QString to get UTF-8, which is the form gbk() takes in the rows.
std::string utf8Of(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

struct ImportRow {
    const char* name;
    std::string fileBytes;
    QString shown; // the text box's content afterwards
};

} // namespace

class TextImportTest : public AppTest {
protected:
    // Each test gets a fresh program in its own run directory.
    void SetUp() override { app = start(); }

    // Overwrites the same file on every call and queues exactly one dialog answer per import; it
    // returns whatever the box holds afterwards, which is the old text when the import is refused.
    QString imported(const std::string& bytes)
    {
        const auto file = runDir.file("imported.txt");
        TempDir::write(file, bytes);
        app->dialogs.fileAnswers.push_back(file);
        app->window.ImportTextFile();
        return app->window.textBox()->toPlainText();
    }

    std::unique_ptr<RunningProgram> app;
};

TEST_F(TextImportTest, ReadsTheEncodingsOfThisDesktopAndGbk)
{
    const std::string chinese = "第一行\r\n中文 text";
    // The expected text has "\r\n" turned into "\n".
    const QString shown = QStringLiteral("第一行\n中文 text");
    const std::string gbkBytes = gbk(chinese);
    const std::string notText =
        "\x81\x20"
        "abc\xFF";
    const ImportRow rows[] = {
        {"UTF-8", chinese, shown},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + chinese, shown},
        {"UTF-16LE with a byte-order mark", "\xFF\xFE" + utf16Le(u"第一行\r\n中文 text"), shown},
        {"UTF-16BE with a byte-order mark", "\xFE\xFF" + utf16Be(u"第一行\r\n中文 text"), shown},
        {"GBK", gbkBytes, shown},
        {"neither: taken as GBK bytes", notText, toQString(notText)},
        {"characters GBK lacks become ?",
         "a\xF0\x9F\x98\x80"
         "b\xE0\xB8\x81",
         QStringLiteral("a?b?")},
        {"UTF-16 with a lone surrogate", "\xFF\xFE" + utf16Le(u"x\xD800y"), QStringLiteral("x?y")},
        {"UTF-8 ends at its first NUL", std::string("中文\0后面", 10), QStringLiteral("中文")},
        {"UTF-16 ends at its first 0x1A", "\xFF\xFE" + utf16Le(u"前\x1A后"), QStringLiteral("前")},
        {"a byte-order mark alone", "\xEF\xBB\xBF", QString()},
        // Without a byte-order mark, UTF-16 is told by its characters.
        {"UTF-16LE without a byte-order mark", utf16Le(u"第一行\r\n中文 text"), shown},
        {"UTF-16BE without a byte-order mark", utf16Be(u"第一行\r\n中文 text"), shown},
        {"UTF-16LE Chinese without a line break or a NUL byte", utf16Le(kSentence),
         QString::fromStdU16String(kSentence)},
        {"UTF-16BE English without a byte-order mark", utf16Be(u"plain English\r\n"),
         QStringLiteral("plain English\n")},
        {"UTF-16 without a mark ends at its first NUL", utf16Le(std::u16string(u"前\0后", 3)), QStringLiteral("前")},
        // Bytes that merely pair up into Chinese are not UTF-16: ASCII, and GBK of even length.
        {"ASCII that would pair up into ideographs", "hello world, one two", QStringLiteral("hello world, one two")},
        {"GBK of even length", gbk(utf8Of(kSentence)), QString::fromStdU16String(kSentence)},
        // 1025 Chinese characters are 3075 bytes of UTF-8 and 2050 of GBK: the cut is in GBK bytes.
        {"UTF-8 cut after conversion", repeated("中", 1025), QString(1024, u'中')},
        {"UTF-16 cut after conversion", "\xFF\xFE" + utf16Le(std::u16string(3000, u'a')), QString(2048, u'a')},
        // Far beyond what is read: the read ends inside a character, which does not make it GBK.
        {"a long UTF-8 file", "a" + repeated("中", 5000), QStringLiteral("a") + QString(1023, u'中')},
    };
    // The box is refilled before each row, so a row that imported nothing would show 之前 rather
    // than an empty box.
    for (const ImportRow& row : rows) {
        SCOPED_TRACE(row.name);
        app->window.textBox()->setPlainText(QStringLiteral("之前"));
        EXPECT_EQ(imported(row.fileBytes), row.shown);
    }
    EXPECT_TRUE(app->dialogs.messages.empty());
}

TEST_F(TextImportTest, ATextCutToTheLimitSaysByHowMuch)
{
    // Pane 1 of the status bar is where the cut is reported.
    QLabel* pane = app->control<StatusBar>(ControlNames::statusBar)->pane(1);
    const struct {
        const char* name;
        std::string fileBytes;
        QString status;
    } rows[] = {
        {"ASCII", std::string(3000, 'k'), QStringLiteral("超过2048字节，已截去952字节")},
        {"UTF-8, counted in GBK", repeated("中", 5000), QStringLiteral("超过2048字节，已截去7952字节")},
        {"UTF-16 without a mark", utf16Le(std::u16string(1500, u'字')), QStringLiteral("超过2048字节，已截去952字节")},
        // Beyond the megabyte read: what was read is the least that was cut.
        {"longer than is read", std::string(3 << 20, 'k'), QStringLiteral("超过2048字节，已截去1046528字节以上")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared before each import so the pane shows only what this import wrote; the short file
        // at the end must leave it empty.
        app->window.SetStatusText("");
        imported(row.fileBytes);
        EXPECT_EQ(pane->text(), row.status);
        // The label reads full at 2048/2048 whatever the source encoding was.
        EXPECT_EQ(app->control<QLabel>(ControlNames::charCountLabel)->text(), QStringLiteral("字符数：2048/2048"));
    }
    app->window.SetStatusText("");
    EXPECT_EQ(imported("short"), QStringLiteral("short"));
    EXPECT_EQ(pane->text(), QString());
}

// Picking a file that is not a regular one never blocks: the message names it and the text stays.
TEST_F(TextImportTest, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    const auto fifo = runDir.file("pipe.txt");
    // A FIFO makes a plain open block until a writer appears, which is the wait the test rules
    // out.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto socketPath = runDir.file("socket.txt");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL for the strcpy that follows.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind creates the socket file at the path; listen keeps a live socket behind it while the
    // rows run.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    // Covers a FIFO, a socket, two character devices that never end or are empty, a terminal and a
    // directory; only the directory gets its own reason.
    const std::filesystem::path rows[] = {fifo, socketPath, "/dev/zero", "/dev/null", "/dev/tty", runDir.path()};
    app->window.textBox()->setPlainText(QStringLiteral("保留"));
    size_t messages = 0;
    for (const std::filesystem::path& path : rows) {
        SCOPED_TRACE(path.string());
        app->dialogs.fileAnswers.push_back(path);
        app->window.ImportTextFile();
        EXPECT_EQ(app->window.textBox()->toPlainText(), QStringLiteral("保留"));
        // Each refusal adds exactly one message, so the count rises by one per row.
        ASSERT_EQ(app->dialogs.messages.size(), ++messages);
        const std::string reason = path == runDir.path() ? "这是一个目录" : "不是普通文件";
        EXPECT_EQ(app->dialogs.messages.back().text, "无法读取文件：" + path.string() + "\r\n原因：" + reason);
    }
    ::close(listener);

    // The program closes normally afterwards, its settings saved.
    app->close();
    // The kept text 保留 is found GBK-encoded in the saved settings.
    EXPECT_NE(TempDir::read(runDir.file("config.ini")).find(gbk("保留")), std::string::npos);
}
