/*
 * Tests SystemPaths, which derives the temporary, program, user configuration, update, export and
 * library directories from environment variables and from the program's directory. Environment
 * changes are held by ScopedEnvironment objects that live for one row or one block, so the rows of
 * a table can run in turn in one process. InstalledLayout builds a bin and lib tree like a
 * package's layout. The file-system rows change that tree's modes, owner or links before a
 * SystemPaths is made over its bin directory.
 */
#include "platform/SystemPaths.h"
#include "support/InstalledLayout.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

TEST(SystemPathsTest, TheTemporaryDirectoryIsAlwaysOneThatCanBeWritten)
{
    TempDir dir;
    TempDir::write(dir.file("plain"), "");
    // When a read-only mount is not available, /proc serves as the directory that cannot be
    // written.
    SmallFileSystem readOnly(16);
    const bool mounted = readOnly.mounted() && readOnly.readOnly();
    struct Row {
        const char* name;
        std::optional<std::string> tmpdir;
        std::filesystem::path expected;
    };
    // Every TMPDIR that cannot be used falls back to /tmp: unset, empty, missing, a regular file,
    // a relative path, or a directory that cannot be written.
    const Row rows[] = {
        {"usable", dir.path().string(), dir.path()},
        {"unset", std::nullopt, "/tmp"},
        {"empty", "", "/tmp"},
        {"missing", (dir.path() / "gone").string(), "/tmp"},
        {"a regular file", dir.file("plain").string(), "/tmp"},
        {"relative", "relative/dir", "/tmp"},
        {"read-only", mounted ? readOnly.path().string() : "/proc", "/tmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedEnvironment tmpdir("TMPDIR", row.tmpdir);
        EXPECT_EQ(SystemPaths().temporaryDirectory(), row.expected);
    }
}

TEST(SystemPathsTest, ProgramAndUserConfigDirectories)
{
    // With no argument, the program directory is the one the running test binary was built into,
    // whose root LANGQUE_BUILD_DIR gives.
    EXPECT_EQ(SystemPaths().programDirectory(), std::filesystem::path(LANGQUE_BUILD_DIR) / "tests" / "platform");
    // A program directory that is passed in is used as given.
    EXPECT_EQ(SystemPaths("/opt/langque").programDirectory(), "/opt/langque");
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "/home/u/conf");
        EXPECT_EQ(SystemPaths().userConfigDirectory(), "/home/u/conf/langque");
    }
    // A relative XDG_CONFIG_HOME is not used, so the directory comes from HOME plus .config
    // instead.
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "not/absolute");
    ScopedEnvironment home("HOME", "/home/u");
    EXPECT_EQ(SystemPaths().userConfigDirectory(), "/home/u/.config/langque");
}

TEST(SystemPathsTest, AnInstalledLayoutIsToldApartFromAPortableCopy)
{
    InstalledLayout installed;
    TempDir portable;
    TempDir lone;
    std::filesystem::create_directories(lone.path() / "bin");
    struct Row {
        const char* name;
        std::filesystem::path programDirectory;
        bool installed;
        std::vector<std::filesystem::path> libraries;
    };
    // A trailing slash must not change the verdict, and the program directory is returned as
    // written. The /usr/local/games row counts as installed yet lists only itself as a library
    // directory.
    const Row rows[] = {
        {"the package's layout", installed.bin(), true, {installed.bin(), installed.lib()}},
        {"the same, written with a trailing slash",
         installed.bin() / "",
         true,
         {installed.bin() / "", installed.lib()}},
        {"a portable copy", portable.path(), false, {portable.path()}},
        {"a bin directory without the engine's", lone.path() / "bin", false, {lone.path() / "bin"}},
        {"a system program directory", "/usr/local/games", true, {"/usr/local/games"}},
    };
    // HOME points at the portable directory so that an installed copy's export directory can be
    // compared with it. XDG_CONFIG_HOME is fixed so that its update directory is predictable.
    ScopedEnvironment home("HOME", portable.path().string());
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "/home/u/conf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SystemPaths paths(row.programDirectory);
        EXPECT_EQ(paths.installedCopy(), row.installed);
        EXPECT_EQ(paths.libraryDirectories(), row.libraries);
        // What the program writes for itself never goes into an installed copy's directory.
        EXPECT_EQ(paths.updateDirectory(), row.installed ? "/home/u/conf/langque" : row.programDirectory);
        EXPECT_EQ(paths.exportDirectory(), row.installed ? portable.path() : row.programDirectory);
    }
}

TEST(SystemPathsTest, TheInstalledEngineDirectoryIsSearchedOnlyWhenNobodyElseCanChangeIt)
{
    TempDir elsewhere;
    struct Row {
        const char* name;
        std::function<void(const InstalledLayout&)> change;
        bool searched;
    };
    // The engine directory is searched only when no one but the owner can change the prefix, lib
    // or the engine directory itself. A sticky prefix still passes.
    const Row rows[] = {
        {"as installed", [](const InstalledLayout&) {}, true},
        // A prefix like /tmp: others can add entries but not replace the program's.
        {"a sticky prefix that anybody can write",
         [](const InstalledLayout& at) { ::chmod(at.prefix().c_str(), 01777); }, true},
        {"a prefix that anybody can write", [](const InstalledLayout& at) { ::chmod(at.prefix().c_str(), 0777); },
         false},
        {"lib that its group can write",
         [](const InstalledLayout& at) { ::chmod(at.lib().parent_path().c_str(), 0775); }, false},
        {"the engine directory sticky and open to anybody",
         [](const InstalledLayout& at) { ::chmod(at.lib().c_str(), 01777); }, false},
        {"the engine directory owned by another user",
         [](const InstalledLayout& at) { ASSERT_EQ(::chown(at.lib().c_str(), 4242, 4242), 0); }, false},
        {"the engine directory a link into a directory anybody can write",
         [&elsewhere](const InstalledLayout& at) {
             // Only the target's parent is opened to anybody. The row expects the link to be
             // followed and the target's real location to be judged.
             const auto open = elsewhere.path() / "open";
             std::filesystem::create_directories(open / "langque");
             ::chmod(open.c_str(), 0777);
             std::filesystem::remove(at.lib());
             std::filesystem::create_directory_symlink(open / "langque", at.lib());
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh layout for each row, so that one row's chmod, chown or link does not carry over
        // to the next.
        const InstalledLayout layout;
        row.change(layout);
        const SystemPaths paths(layout.bin());
        EXPECT_TRUE(paths.installedCopy());
        const auto directories = paths.libraryDirectories();
        ASSERT_FALSE(directories.empty());
        EXPECT_EQ(directories.front(), layout.bin()) << "the program's directory comes first";
        // Whether the engine directory appears anywhere in the list is compared with the row's
        // expectation.
        EXPECT_EQ(std::find(directories.begin(), directories.end(), layout.lib()) != directories.end(), row.searched);
    }
}
