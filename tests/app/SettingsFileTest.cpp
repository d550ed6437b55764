/*
 * Checks how config.ini is saved on close and read on start. The text and every list choice come
 * back after a restart, and hand-edited values are clamped or parsed. When the run directory
 * cannot hold the file, the user's directory under XDG_CONFIG_HOME takes over. Other tests plant
 * links, pipes, huge files, a full disk and read-only or installed directories. They check that
 * reading neither blocks nor follows planted links, that failures are told in a warning, and that
 * nothing is written where it must not be. The last two tests exercise IniFile and the line-break
 * coding on their own.
 */
#include "support/AppFixture.h"

#include "app/IniFile.h"
#include "app/ListSelection.h"
#include "platform/TextCodec.h"
#include "support/InstalledLayout.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallFileSystem.h"

#include <QLabel>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Emits activated after setting the index, so the change handler runs as it would after a user's
// choice.
void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class SettingsFileTest : public AppTest {
protected:
    // The settings file beside the program in the run directory.
    std::filesystem::path configFile() const { return runDir.file("config.ini"); }
    // A readable form of the file, shown when an assertion fails.
    std::string configText() const { return utf8(TempDir::read(configFile())); }
};

TEST_F(SettingsFileTest, ARestartBringsBackTheTextAndEveryChoice)
{
    // The text holds line breaks, a blank line, leading and trailing spaces, and the literal
    // "><br><" that also marks stored line breaks.
    const QString text = QStringLiteral("第一行\n含有><br><的一行\n\n  前后有空格  ");
    {
        auto app = start();
        const OptionLists& lists = app->window.optionLists();
        app->window.textBox()->setPlainText(text);
        choose(lists.engineType, 1);
        selectByIndex(lists.voice, 2);
        choose(lists.audioEncoding, 0);
        selectByIndex(lists.speed, 4);
        selectByIndex(lists.backgroundSound, 11);
        app->close();
    }
    const std::string bytes = TempDir::read(configFile());
    // The file is GBK with CRLF line ends, so the expected strings are converted with gbk before
    // searching. List choices are stored as indexes.
    EXPECT_NE(bytes.find(gbk("[编辑框]\r\n编辑框_合成文本=")), std::string::npos) << configText();
    EXPECT_NE(bytes.find(gbk("组合框_引擎类型=1\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(gbk("组合框_发音人=2\r\n")), std::string::npos);
    // Choosing raw leaves one compression level, so its stored index is 0.
    EXPECT_NE(bytes.find(gbk("组合框_压缩等级=0\r\n")), std::string::npos);

    auto app = start();
    const OptionLists& lists = app->window.optionLists();
    // The stored "><br><" comes back as a line break, as every line break does.
    EXPECT_EQ(app->window.textBox()->toPlainText(),
              QString(text).replace(QStringLiteral("><br><"), QStringLiteral("\n")));
    EXPECT_EQ(lists.engineType->currentText(), QStringLiteral("英文语音引擎"));
    EXPECT_EQ(lists.voice->currentText(), QStringLiteral("亨利(青年男声)"));
    // Restoring engine 1 rebuilds its five voices first, so voice index 2 names the right entry.
    EXPECT_EQ(app->state.voiceList.size(), 5u);
    EXPECT_EQ(lists.audioEncoding->currentText(), QStringLiteral("raw"));
    EXPECT_EQ(items(lists.compressionLevel), QStringList{"无压缩"});
    EXPECT_EQ(lists.compressionLevel->currentText(), QStringLiteral("无压缩"));
    EXPECT_EQ(lists.speed->currentIndex(), 4);
    EXPECT_EQ(lists.backgroundSound->currentIndex(), 11);
}

TEST_F(SettingsFileTest, HandEditedValuesAreClampedOrReadAsNumbers)
{
    // The hand-edited values are out of range, negative, not a number, padded with spaces around
    // the equals sign, and empty.
    TempDir::write(configFile(),
                   gbk("[组合框]\r\n"
                       "组合框_引擎类型=7\r\n"
                       "组合框_语速=-1\r\n"
                       "组合框_音量=loud\r\n"
                       "组合框_数字发音 = 3 \r\n"
                       "组合框_压缩等级=-1\r\n"
                       "组合框_文本编码=\r\n"));
    auto app = start();
    const OptionLists& lists = app->window.optionLists();
    // Engine 7 is clamped to the last engine type, 3, and that type's voice list is rebuilt
    // starting at "de".
    EXPECT_EQ(lists.engineType->currentText(), QStringLiteral("多语言语音引擎"));
    EXPECT_EQ(lists.voice->currentText(), QStringLiteral("德语"));
    EXPECT_EQ(app->state.voiceList.front().voiceCode, "de");
    // -1 is kept as no selection, "loud" reads as 0, and " 3 " with spaces reads as 3.
    EXPECT_EQ(lists.speed->currentIndex(), -1);
    EXPECT_EQ(lists.volume->currentIndex(), 0);
    EXPECT_EQ(lists.numberReading->currentIndex(), 3);
    EXPECT_EQ(lists.compressionLevel->currentIndex(), -1);
    EXPECT_EQ(lists.textEncoding->currentText(), QStringLiteral("GB2312")); // empty value: default kept
    // The file holds no saved text, so the default text appears.
    EXPECT_EQ(app->window.textBox()->toPlainText(), QStringLiteral("请在这里输入要合成的文本"));
}

TEST_F(SettingsFileTest, MissingFileOrEmptySavedTextGivesTheDefaults)
{
    {
        auto app = start();
        EXPECT_EQ(app->window.textBox()->toPlainText(), QStringLiteral("请在这里输入要合成的文本"));
        EXPECT_EQ(app->control<QLabel>("标签_字符")->text(), QStringLiteral("字符数：24/2048"));
        // Clearing the text saves an empty value. The next start replaces it with the default but
        // still restores engine type 2.
        app->window.ClearText();
        choose(app->window.optionLists().engineType, 2);
        app->close();
    }
    EXPECT_NE(configText().find("编辑框_合成文本=\r\n"), std::string::npos);
    {
        auto app = start();
        EXPECT_EQ(app->window.textBox()->toPlainText(), QStringLiteral("请在这里输入要合成的文本"));
        EXPECT_EQ(app->window.optionLists().engineType->currentIndex(), 2);
    }
    // With the file removed, the engine type returns to 0.
    std::filesystem::remove(configFile());
    auto app = start();
    EXPECT_EQ(app->window.optionLists().engineType->currentIndex(), 0);
}

TEST_F(SettingsFileTest, AnUnwritableRunDirectoryFallsBackToTheUserConfigDirectory)
{
    // The user's config directory is pointed at a fresh temporary directory, so the fallback path
    // is known.
    TempDir xdg;
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", xdg.path().string());
    {
        // Nothing can be created in /proc, not even by root.
        RunningProgram app("/proc");
        EXPECT_EQ(app.program.settings().ConfigFilePath(), xdg.path() / "langque" / "config.ini");
        app.window.textBox()->setPlainText(QStringLiteral("不会丢失"));
        app.close();
    }
    {
        RunningProgram app("/proc");
        EXPECT_EQ(app.window.textBox()->toPlainText(), QStringLiteral("不会丢失"));
    }
    // A writable run directory uses its own file again.
    auto app = start();
    EXPECT_EQ(app->program.settings().ConfigFilePath(), configFile());
}

TEST_F(SettingsFileTest, APrivateOrLinkedConfigFileStaysSoAndPlantedLinksAreNotFollowed)
{
    // The real file lives elsewhere with mode 0600, and config.ini in the run directory is a link
    // to it.
    TempDir elsewhere;
    const auto real = elsewhere.file("config.ini");
    TempDir::write(real, "");
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, configFile());
    TempDir::write(elsewhere.file("victim"), "victim");
    // A link already standing at config.ini.tmp points at another file, whose content must survive
    // the save.
    std::filesystem::create_symlink(elsewhere.file("victim"), runDir.file("config.ini.tmp"));
    {
        auto app = start();
        app->window.textBox()->setPlainText(QStringLiteral("私密"));
        app->close();
        EXPECT_TRUE(app->dialogs.messages.empty());
    }
    // After the save, config.ini is still a link, the text reached the real file, and the mode
    // stayed 0600. The file behind the .tmp link is unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(configFile()));
    EXPECT_NE(utf8(TempDir::read(real)).find("编辑框_合成文本=私密"), std::string::npos);
    struct stat status {};
    ::stat(real.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(TempDir::read(elsewhere.file("victim")), "victim");
}

TEST_F(SettingsFileTest, SettingsThatCannotBeSavedAnywhereAreToldBeforeTheWindowGoes)
{
    // The user's config directory lies below a regular file, so it can never be made.
    TempDir home;
    // XDG_CONFIG_HOME points at a regular file, so every row also fails in the user's directory.
    // The message must then name both paths and give both reasons.
    TempDir::write(home.file("plain"), "");
    ScopedEnvironment xdg("XDG_CONFIG_HOME", home.file("plain").string());
    const auto userFile = home.file("plain") / "langque" / "config.ini";

    // A small file system is used for the full-disk row when one can be mounted; otherwise only
    // the directory row runs.
    SmallFileSystem disk(64);
    struct Row {
        const char* name;
        std::filesystem::path programDirectory;
        std::function<void()> prepare;
        const char* reason;
    };
    std::vector<Row> rows = {
        {"a directory named config.ini", runDir.path(), [this] { std::filesystem::create_directory(configFile()); },
         "原因：这是一个目录"},
    };
    if (disk.mounted()) {
        rows.push_back({"a full disk", disk.path(),
                        [&disk] {
                            // An old file is written first and the disk is then filled, so the
                            // save has no room and the old content must remain.
                            TempDir::write(disk.path() / "config.ini", gbk("[编辑框]\r\n编辑框_合成文本=旧的\r\n"));
                            disk.fill();
                        },
                        "原因：磁盘空间不足"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        const auto file = row.programDirectory / "config.ini";
        // The content before the save, or empty when no regular file stands there, is compared
        // after the close.
        const std::string before = std::filesystem::is_regular_file(file) ? TempDir::read(file) : "";
        RunningProgram app(row.programDirectory);
        app.dialogs.messages.clear(); // a directory at the name was told of at the start already
        app.window.show();
        // Over 20000 characters, so the save needs more room than the filled disk has.
        app.window.textBox()->setPlainText(QStringLiteral("一大段") + QString(20000, QChar(u'长')));
        bool visibleWhenTold = false;
        // Records the window's visibility when the box appears, to show the warning comes before
        // the window hides.
        app.dialogs.onBox = [&] { visibleWhenTold = app.window.isVisible(); };
        app.close();
        ASSERT_EQ(app.dialogs.messages.size(), 1u);
        const std::string text = app.dialogs.messages[0].text;
        EXPECT_NE(text.find("设置未能保存"), std::string::npos) << text;
        EXPECT_NE(text.find((row.programDirectory / "config.ini").string()), std::string::npos) << text;
        EXPECT_NE(text.find(userFile.string()), std::string::npos) << text;
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        EXPECT_NE(text.find("原因：路径中有一项不是目录"), std::string::npos) << text;
        EXPECT_EQ(app.dialogs.messages[0].icon, BoxIcon::Warning);
        EXPECT_TRUE(visibleWhenTold);
        EXPECT_FALSE(app.window.isVisible());
        // A failed save leaves the file as it was.
        EXPECT_EQ(std::filesystem::is_regular_file(file) ? TempDir::read(file) : "", before);
    }
}

// Whatever is planted at config.ini (a named pipe, a link to an endless device, a huge file), beside
// the program or in the user's directory, start-up neither waits nor fills the memory: the defaults
// are used and a message says why. A save then goes where a regular file can be written.
TEST_F(SettingsFileTest, AConfigFileThatIsNoRegularFileOfItsSizeIsNotReadAndIsToldAbout)
{
    TempDir xdg;
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", xdg.path().string());
    const auto userFile = xdg.path() / "langque" / "config.ini";
    // The user's directory is made beforehand, so a pipe can be planted in it.
    std::filesystem::create_directories(userFile.parent_path());
    struct Row {
        const char* name;
        std::filesystem::path programDirectory; // /proc: nothing can be written beside the program
        std::filesystem::path planted;
        std::function<void(const std::filesystem::path&)> plant;
        const char* reason;
        std::filesystem::file_type kept; // what stands at the name after a save
    };
    using Type = std::filesystem::file_type;
    const auto pipe = [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    const auto endless = [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); };
    // kFileLimit bytes of ';' after the header make the file larger than the limit.
    const auto huge = [](const std::filesystem::path& at) {
        TempDir::write(at, gbk("[编辑框]\r\n编辑框_合成文本=太大\r\n") + std::string(IniFile::kFileLimit, ';'));
    };
    const Row rows[] = {
        {"a named pipe beside the program", runDir.path(), configFile(), pipe, "not a regular file", Type::fifo},
        {"a link to /dev/zero beside the program", runDir.path(), configFile(), endless, "not a regular file",
         Type::symlink},
        {"a file larger than any settings file", runDir.path(), configFile(), huge, "larger than", Type::regular},
        {"a named pipe in the user's directory", "/proc", userFile, pipe, "not a regular file", Type::fifo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both places are cleared on each row, so only that row's planted entry stands.
        std::filesystem::remove(configFile());
        std::filesystem::remove(userFile);
        row.plant(row.planted);
        ::alarm(30); // a start that hangs ends the test program instead of holding it for ever
        {
            // Start-up must return before the alarm. The message must begin with the fixed prefix
            // and name the planted path and the reason.
            RunningProgram app(row.programDirectory);
            ::alarm(0);
            EXPECT_EQ(app.window.textBox()->toPlainText(), QStringLiteral("请在这里输入要合成的文本"));
            ASSERT_EQ(app.dialogs.messages.size(), 1u);
            const std::string text = app.dialogs.messages[0].text;
            EXPECT_EQ(text.rfind("设置文件无法读取，本次使用默认设置：", 0), 0u) << text;
            EXPECT_NE(text.find(row.planted.string()), std::string::npos) << text;
            EXPECT_NE(text.find(row.reason), std::string::npos) << text;
            // Here nothing can be written beside the program and a pipe holds the user's name, so
            // the save and the restart are skipped.
            if (row.programDirectory == "/proc")
                continue;
            app.window.textBox()->setPlainText(QStringLiteral("存到别处"));
            app.dialogs.messages.clear();
            app.close();
            // No message on close means the text was saved to a regular file.
            EXPECT_TRUE(app.dialogs.messages.empty());
        }
        // The pipe and the link stay as they were; the text went to a file that can be read.
        EXPECT_EQ(std::filesystem::symlink_status(row.planted).type(), row.kept);
        // A second start must find the saved text and tell nothing.
        RunningProgram again(row.programDirectory);
        EXPECT_EQ(again.window.textBox()->toPlainText(), QStringLiteral("存到别处"));
        EXPECT_TRUE(again.dialogs.messages.empty());
    }
}

TEST_F(SettingsFileTest, AReadOnlyRunDirectorysFileIsLoadedUntilTheUsersFileTakesOver)
{
    SmallFileSystem install(64);
    if (!install.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    TempDir::write(install.path() / "config.ini",
                   gbk("[编辑框]\r\n编辑框_合成文本=随程序附带\r\n[组合框]\r\n组合框_语速=3\r\n"));
    // The file is written before the mount is checked as read-only.
    ASSERT_TRUE(install.readOnly());
    TempDir xdg;
    ScopedEnvironment environment("XDG_CONFIG_HOME", xdg.path().string());
    {
        RunningProgram app(install.path());
        // Nothing exists in the user's directory yet, so the installed file is the one loaded.
        EXPECT_EQ(app.program.settings().LoadedFilePath(), install.path() / "config.ini");
        EXPECT_EQ(app.window.textBox()->toPlainText(), QStringLiteral("随程序附带"));
        EXPECT_EQ(app.window.optionLists().speed->currentIndex(), 3);
        app.window.textBox()->setPlainText(QStringLiteral("用户的"));
        app.close();
        EXPECT_TRUE(app.dialogs.messages.empty());
    }
    const auto userFile = xdg.path() / "langque" / "config.ini";
    // The user's file starts from the installed one: what the window does not hold is kept.
    EXPECT_NE(utf8(TempDir::read(userFile)).find("编辑框_合成文本=用户的"), std::string::npos);
    RunningProgram app(install.path());
    // The next start loads the user's file. Speed 3 survives because that file started from the
    // installed one.
    EXPECT_EQ(app.program.settings().LoadedFilePath(), userFile);
    EXPECT_EQ(app.window.textBox()->toPlainText(), QStringLiteral("用户的"));
    EXPECT_EQ(app.window.optionLists().speed->currentIndex(), 3);
}

// Root can write /usr/bin, but an installed copy's directory is the package's: the settings go to the
// user's directory, a config.ini found beside the program is only read, and nothing is ever written there.
TEST_F(SettingsFileTest, AnInstalledCopyRunByRootWritesNothingBesideItself)
{
    const InstalledLayout layout;
    const std::string leftOver = gbk("[编辑框]\r\n编辑框_合成文本=旧版留下的\r\n");
    TempDir::write(layout.bin() / "config.ini", leftOver);
    // Lists the file names in bin, so the end of the test can show that no new file appeared
    // there.
    const auto listing = [&layout] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(layout.bin()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    TempDir xdg;
    ScopedEnvironment environment("XDG_CONFIG_HOME", xdg.path().string());
    const auto userFile = xdg.path() / "langque" / "config.ini";
    {
        RunningProgram app(layout.bin());
        // The save target is the user's file even though the file in bin was read.
        EXPECT_EQ(app.program.settings().ConfigFilePath(), userFile);
        EXPECT_EQ(app.window.textBox()->toPlainText(), QStringLiteral("旧版留下的"));
        app.window.textBox()->setPlainText(QStringLiteral("用户的"));
        app.close();
        EXPECT_TRUE(app.dialogs.messages.empty());
    }
    EXPECT_NE(utf8(TempDir::read(userFile)).find("编辑框_合成文本=用户的"), std::string::npos);
    {
        RunningProgram app(layout.bin());
        EXPECT_EQ(app.window.textBox()->toPlainText(), QStringLiteral("用户的"));
        app.close();
    }

    // When the user's file cannot be written either, the failure is told; the program's directory is not tried.
    TempDir::write(xdg.file("plain"), "");
    // XDG_CONFIG_HOME now points at a regular file, so the user's file cannot be written.
    environment.set(xdg.file("plain").string());
    {
        RunningProgram app(layout.bin());
        app.close();
        ASSERT_EQ(app.dialogs.messages.size(), 1u);
        const std::string text = app.dialogs.messages[0].text;
        EXPECT_NE(text.find(xdg.file("plain").string()), std::string::npos) << text;
        // The message names the user path but never the bin directory.
        EXPECT_EQ(text.find(layout.bin().string()), std::string::npos) << text;
    }
    // Only config.ini remains in bin, with its old content.
    EXPECT_EQ(listing(), std::vector<std::string>{"config.ini"});
    EXPECT_EQ(TempDir::read(layout.bin() / "config.ini"), leftOver);
}

// Section and key names match regardless of case. Single quotes stay in a value, and surrounding
// double quotes are stripped. Missing keys or sections give "".
TEST(IniFileTest, ProfileRulesForNamesValuesAndPlacement)
{
    TempDir dir;
    const auto file = dir.file("x.ini");
    TempDir::write(file, "[One]\r\nkey=old\r\n\r\n[Two]\r\na = ' quoted '\r\nb=\"x\"\r\n");
    IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.value("one", "KEY"), "old");
    EXPECT_EQ(ini.value("Two", "a"), " quoted ");
    EXPECT_EQ(ini.value("Two", "b"), "x");
    EXPECT_EQ(ini.value("Two", "missing"), "");
    EXPECT_EQ(ini.value("Three", "key"), "");

    // Setting a key that differs only in case rewrites the existing line under the new spelling. A
    // new key joins its section before the blank line, and a new section goes at the end. A value
    // with edge spaces or quotes is wrapped in double quotes, which loading strips again.
    ini.setValue("ONE", "Key", "new");
    ini.setValue("one", "second", "2");
    ini.setValue("Three", "k", "  edges  ");
    ini.setValue("Three", "q", "\"quoted\"");
    ASSERT_TRUE(ini.save(file));
    EXPECT_EQ(TempDir::read(file),
              "[One]\r\nKey=new\r\nsecond=2\r\n\r\n[Two]\r\na = ' quoted '\r\nb=\"x\"\r\n"
              "[Three]\r\nk=\"  edges  \"\r\nq=\"\"quoted\"\"\r\n");
    const IniFile again = IniFile::load(file);
    EXPECT_EQ(again.value("Three", "k"), "  edges  ");
    EXPECT_EQ(again.value("Three", "q"), "\"quoted\"");

    // A long value is cut at the read capacity; a file under a regular file cannot be written.
    ini.setValue("One", "long", std::string(IniFile::kValueCapacity + 5, 'v'));
    EXPECT_FALSE(ini.save(file / "below-a-file.ini"));
    ASSERT_TRUE(ini.save(file));
    EXPECT_EQ(IniFile::load(file).value("One", "long").size(), IniFile::kValueCapacity);
}

TEST(LineBreakCodingTest, EveryKindOfLineBreakStaysOnOneLine)
{
    // Each of \r\n, \n and \r becomes one "><br><". Decoding gives "\r\n" for each full mark and
    // leaves an incomplete "><br>" as it is.
    EXPECT_EQ(SettingsFile::encodeLineBreaks("a\r\nb\nc\rd"), "a><br><b><br><c><br><d");
    EXPECT_EQ(SettingsFile::decodeLineBreaks("a><br><b><br>c"), "a\r\nb><br>c");
}
