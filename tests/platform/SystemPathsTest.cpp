#include "platform/SystemPaths.h"
#include "support/ScopedEnvironment.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(SystemPathsTest, TheTemporaryDirectoryIsAlwaysOneThatCanBeWritten)
{
    TempDir dir;
    TempDir::write(dir.file("plain"), "");
    SmallFileSystem readOnly(16);
    const bool mounted = readOnly.mounted() && readOnly.readOnly();
    struct Row {
        const char* name;
        std::optional<std::string> tmpdir;
        std::filesystem::path expected;
    };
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
    EXPECT_EQ(SystemPaths().programDirectory(), std::filesystem::path(LANGQUE_BUILD_DIR) / "tests" / "platform");
    EXPECT_EQ(SystemPaths("/opt/langque").programDirectory(), "/opt/langque");
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", "/home/u/conf");
        EXPECT_EQ(SystemPaths().userConfigDirectory(), "/home/u/conf/langque");
    }
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "not/absolute");
    ScopedEnvironment home("HOME", "/home/u");
    EXPECT_EQ(SystemPaths().userConfigDirectory(), "/home/u/.config/langque");
}
