// The one way the program writes a whole file: all or nothing, links handled by the kind of
// directory, permissions kept, failures told.
#include "platform/FileWriter.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Permission bits of file, setuid, setgid and sticky included, following links. A failed stat
// leaves the zeroed struct and gives 0.
mode_t modeOf(const fs::path& file)
{
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status.st_mode & 07777;
}

// Every name in a directory: a write leaves no temporary file behind, whatever happened.
std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no order and every comparison below uses a sorted
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Default options, used for a file of the user's own.
const FileWriteOptions kUserFile{};
// Marks the target's directory as shared. The tests below show that a link at the target is then
// replaced, not followed, and that a new file gets 0600.
const FileWriteOptions kSharedFile{.sharedDirectory = true, .mode = {}};

} // namespace

TEST(FileWriterTest, LinksAtTheTargetAreFollowedForUserFilesAndReplacedInSharedDirectories)
{
    struct Row {
        const char* name;
        FileWriteOptions options;
        bool followed;
    };
    for (const Row& row : {Row{"user file", kUserFile, true}, Row{"shared directory", kSharedFile, false}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        TempDir elsewhere;
        const fs::path linked = elsewhere.file("real.ini");
        TempDir::write(linked, "old");
        // config.ini is a link to a file in another directory; whether the write goes through it
        // is what the two rows differ in.
        fs::create_symlink(linked, dir.file("config.ini"));
        // The names an earlier writer used for its temporary file, planted.
        TempDir::write(elsewhere.file("victim"), "victim");
        // A link at the fixed name .tmp must neither be written through nor removed: its target
        // keeps victim and the link stays.
        fs::create_symlink(elsewhere.file("victim"), dir.file("config.ini.tmp"));

        ASSERT_TRUE(WriteWholeFile(dir.file("config.ini"), "new", row.options));
        EXPECT_EQ(TempDir::read(elsewhere.file("victim")), "victim");
        EXPECT_TRUE(fs::is_symlink(dir.file("config.ini.tmp")));
        EXPECT_EQ(TempDir::read(dir.file("config.ini")), "new");
        // For a user file the link stays and its target gets the content. In a shared directory a
        // regular file replaces the link, and the linked file keeps old.
        EXPECT_EQ(fs::is_symlink(dir.file("config.ini")), row.followed);
        EXPECT_EQ(TempDir::read(linked), row.followed ? "new" : "old");
        // Exactly these two names remain, so no temporary file was left behind.
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"config.ini", "config.ini.tmp"}));
    }
}

TEST(FileWriterTest, ARelativeChainOfLinksEndsAtTheFileItNamesEvenAMissingOne)
{
    TempDir dir;
    fs::create_directory(dir.file("real"));
    // first points to real/second, which points to file.ini. second's relative target resolves
    // against real, its own directory, so the write creates real/file.ini.
    fs::create_symlink("real/second", dir.file("first"));
    fs::create_symlink("file.ini", dir.file("real/second"));
    ASSERT_TRUE(WriteWholeFile(dir.file("first"), "made"));
    EXPECT_EQ(TempDir::read(dir.file("real/file.ini")), "made");
    // The link itself is kept; only the file at the end of the chain is created.
    EXPECT_TRUE(fs::is_symlink(dir.file("first")));

    // A link to itself never resolves; the write must end with ELOOP instead of following it.
    fs::create_symlink("loop", dir.file("loop"));
    const FileWriteResult looped = WriteWholeFile(dir.file("loop"), "x");
    EXPECT_EQ(looped.error, ELOOP);
}

TEST(FileWriterTest, PermissionsAreKeptAndNewFilesInSharedDirectoriesArePrivate)
{
    TempDir dir;
    const fs::path secret = dir.file("config.ini");
    TempDir::write(secret, "old");
    ::chmod(secret.c_str(), 0600);
    ASSERT_TRUE(WriteWholeFile(secret, "new"));
    EXPECT_EQ(modeOf(secret), 0600u);

    const fs::path shown = dir.file("export.wav");
    TempDir::write(shown, "old");
    ::chmod(shown.c_str(), 0640);
    ASSERT_TRUE(WriteWholeFile(shown, "new"));
    EXPECT_EQ(modeOf(shown), 0640u);

    // A file someone left in a shared directory hands down neither its mode nor its owner.
    const fs::path planted = dir.file("tmp.mp3");
    TempDir::write(planted, "theirs");
    ::chmod(planted.c_str(), 0666);
    ::chown(planted.c_str(), 65534, 65534);
    ASSERT_TRUE(WriteWholeFile(planted, "mine", kSharedFile));
    // In a shared directory the old 0666 is not kept: the new file is 0600 and owned by the
    // effective user.
    EXPECT_EQ(modeOf(planted), 0600u);
    struct stat status {};
    ::stat(planted.c_str(), &status);
    EXPECT_EQ(status.st_uid, ::geteuid());

    // An explicit mode applies to a newly created file, here 0755.
    ASSERT_TRUE(WriteWholeFile(dir.file("installed"), "#!", {.sharedDirectory = false, .mode = 0755}));
    EXPECT_EQ(modeOf(dir.file("installed")), 0755u);
}

TEST(FileWriterTest, AFailedWriteLeavesTheOldFileAsItWasAndSaysWhy)
{
    // A small separate file system, so filling it makes the write fail with ENOSPC without
    // touching the real disk. The test is skipped where none can be mounted.
    SmallFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const fs::path wav = disk.path() / "合成语音.wav";
    const std::string old(8000, 'o');
    TempDir::write(wav, old);
    // fill takes the remaining space under the name filler, after the 8000-byte old file is in
    // place, so the 20000 bytes cannot fit.
    disk.fill();

    // Both the user-file and the shared-directory paths must fail the same way.
    for (const FileWriteOptions& options : {kUserFile, kSharedFile}) {
        SCOPED_TRACE(options.sharedDirectory);
        const FileWriteResult result = WriteWholeFile(wav, std::string(20000, 'n'), options);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, ENOSPC);
        // The reason must include the full path of the target.
        EXPECT_NE(result.reason.find(wav.string()), std::string::npos) << result.reason;
        // The old content is intact, and only filler and the original name remain, so the partial
        // temporary file was removed.
        EXPECT_EQ(TempDir::read(wav), old);
        EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"filler", "合成语音.wav"}));
    }
}

TEST(FileWriterTest, OnlyARegularFileIsEverReplaced)
{
    TempDir dir;
    // A directory under a file-like name, so the name alone says nothing of what is there.
    fs::create_directory(dir.file("config.ini"));
    ::mkfifo(dir.file("pipe").c_str(), 0600);
    // null links to a character device; following it would write to the device.
    fs::create_symlink("/dev/null", dir.file("null"));
    struct Row {
        const char* name;
        fs::path target;
        FileWriteOptions options;
        int error;
    };
    // A directory gives EISDIR, a pipe or a device behind a link EINVAL, a path through a
    // non-directory ENOTDIR, and a missing parent ENOENT.
    const Row rows[] = {
        {"a directory", dir.file("config.ini"), kUserFile, EISDIR},
        {"a named pipe", dir.file("pipe"), kUserFile, EINVAL},
        {"a link to a device", dir.file("null"), kUserFile, EINVAL},
        {"a file below a file", dir.file("pipe") / "x", kUserFile, ENOTDIR},
        {"a missing directory", dir.file("missing") / "x", kSharedFile, ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FileWriteResult result = WriteWholeFile(row.target, "bytes", row.options);
        EXPECT_EQ(result.error, row.error) << result.reason;
        // Every failure carries a reason as well as an error number.
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir.file("config.ini")));
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Nothing was created or replaced: the same three names remain and each keeps its kind.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"config.ini", "null", "pipe"}));
}

TEST(FileWriterTest, AnExclusiveWriteMakesOnlyANewFileAndTouchesNothingThere)
{
    TempDir dir;
    TempDir elsewhere;
    const fs::path victim = elsewhere.file("victim");
    TempDir::write(victim, "victim");
    TempDir::write(dir.file("taken"), "someone's");
    fs::create_symlink(victim, dir.file("link"));
    fs::create_symlink(elsewhere.file("never-made"), dir.file("dangling"));
    fs::create_directory(dir.file("directory"));
    // An exclusive write needs the name to be free. Any entry there, even a dangling link or a
    // directory, fails with EEXIST.
    const FileWriteOptions exclusive{.sharedDirectory = true, .mode = {}, .exclusive = true};
    for (const char* name : {"taken", "link", "dangling", "directory"}) {
        SCOPED_TRACE(name);
        const FileWriteResult result = WriteWholeFile(dir.file(name), "mine", exclusive);
        EXPECT_EQ(result.error, EEXIST) << result.reason;
        // The reason names the entry that was in the way.
        EXPECT_NE(result.reason.find(name), std::string::npos) << result.reason;
    }
    EXPECT_EQ(TempDir::read(dir.file("taken")), "someone's");
    EXPECT_EQ(TempDir::read(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    // The dangling link was not followed to create its target.
    EXPECT_FALSE(fs::exists(elsewhere.file("never-made")));

    ASSERT_TRUE(WriteWholeFile(dir.file("new.bmp"), "mine", exclusive));
    EXPECT_EQ(TempDir::read(dir.file("new.bmp")), "mine");
    // A new file in a shared directory gets 0600 when no mode is given.
    EXPECT_EQ(modeOf(dir.file("new.bmp")), 0600u);
    // Written once, the name is taken for the next exclusive write too.
    EXPECT_EQ(WriteWholeFile(dir.file("new.bmp"), "again", exclusive).error, EEXIST);
    EXPECT_EQ(TempDir::read(dir.file("new.bmp")), "mine");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"dangling", "directory", "link", "new.bmp", "taken"}));
}

// A writer killed before its rename leaves its temporary file; the next write of the same target
// removes such leftovers, and only those: a write in progress, or what is not this user's, stays.
TEST(FileWriterTest, WritesKilledHalfWayLeaveNothingBehindTheNextWrite)
{
    TempDir dir;
    const fs::path target = dir.file("config.ini");
    TempDir::write(target, "old");
    // 256 KiB, so each write lasts long enough for a kill to land part way through it.
    const std::string content(256 * 1024, 'n');
    for (int i = 0; i < 30; ++i) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child rewrites the target until it is killed and never returns into the test.
        if (writer == 0) {
            for (;;)
                WriteWholeFile(target, content);
        }
        ::usleep(static_cast<useconds_t>(500 + (i * 397) % 4000));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    }
    // Whichever kill came last, the target holds either the old content or the whole new content,
    // never a part.
    const std::string kept = TempDir::read(target);
    EXPECT_TRUE(kept == "old" || kept == content);

    // The leftovers of those writers, made old enough to be beyond doubt, and names that must stay.
    const auto age = [](const fs::path& file) {
        // Sets both access and modification time a minute back; AT_SYMLINK_NOFOLLOW ages a link
        // itself, not its target.
        const struct timespec long_ago[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), long_ago, AT_SYMLINK_NOFOLLOW);
    };
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        age(entry.path());
        // rfind at position 0 tests only the prefix .config.ini. that leftovers carry.
        leftovers += entry.path().filename().string().rfind(".config.ini.", 0) == 0;
    }
    EXPECT_GT(leftovers, 0u) << "thirty kills during a save leave some behind";
    // Not aged, so it counts as a write that has just begun and must stay.
    TempDir::write(dir.file(".config.ini.fresh1"), "a writer that has just begun");
    TempDir::write(dir.file(".config.ini.theirs"), "another user's");
    ::chown(dir.file(".config.ini.theirs").c_str(), 65534, 65534);
    // A link, a directory, and a name whose suffix is longer than the pattern's six characters all
    // match the prefix but are not files this writer leaves. Each must stay.
    fs::create_symlink(target, dir.file(".config.ini.linkXX"));
    fs::create_directory(dir.file(".config.ini.dirXXX"));
    TempDir::write(dir.file(".config.ini.toolong1"), "not a name this writer makes");
    TempDir::write(dir.file(".other.ini.oldone"), "another target's");
    std::string pattern = dir.file(".config.ini.XXXXXX").string();
    // Created and held open as a write in progress would be; though aged below, it must be kept.
    const int live = CreateLockedTemporary(pattern);
    ASSERT_GE(live, 0);
    for (const char* name : {".config.ini.theirs", ".config.ini.linkXX", ".config.ini.dirXXX", ".config.ini.toolong1",
                             ".other.ini.oldone"})
        age(dir.file(name));
    // pattern now holds the real name, with its X's filled in by CreateLockedTemporary.
    age(pattern);

    // This write must clear only the aged leftovers of the killed writers.
    ASSERT_TRUE(WriteWholeFile(target, "final"));
    ::close(live);
    EXPECT_EQ(TempDir::read(target), "final");
    // Everything except those leftovers: the fresh, foreign, link, directory, over-long,
    // other-target and live names, and the target itself.
    std::vector<std::string> expected{".config.ini.dirXXX",
                                      ".config.ini.fresh1",
                                      ".config.ini.linkXX",
                                      ".config.ini.theirs",
                                      ".config.ini.toolong1",
                                      ".other.ini.oldone",
                                      fs::path(pattern).filename().string(),
                                      "config.ini"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// A streamed file (the update's download) starts as a new file: whatever link was planted at its name
// is replaced, never written through, and what is not a file or a link is left and refused.
TEST(FileWriterTest, AFreshFileNeverWritesThroughALinkPlantedAtItsName)
{
    TempDir dir;
    TempDir elsewhere;
    TempDir::write(elsewhere.file("victim"), "victim");
    // Planted at the names are a link to an existing file and a link to a missing one; a regular
    // file from before sits at old.
    fs::create_symlink(elsewhere.file("victim"), dir.file("gx.tmp"));
    fs::create_symlink(elsewhere.file("never-made"), dir.file("dangling"));
    TempDir::write(dir.file("old"), "an earlier download");
    for (const char* name : {"gx.tmp", "dangling", "old"}) {
        SCOPED_TRACE(name);
        // Gives a descriptor on a new regular file at the name, whatever link or file was there,
        // or -1 with errno set.
        const int fd = OpenFreshFile(dir.file(name), 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_TRUE(WriteAllBytes(fd, "package"));
        ::close(fd);
        // The link is gone, replaced by a regular file holding the written bytes.
        EXPECT_FALSE(fs::is_symlink(dir.file(name)));
        EXPECT_EQ(TempDir::read(dir.file(name)), "package");
    }
    EXPECT_EQ(TempDir::read(elsewhere.file("victim")), "victim");
    // Neither link target was written to or created.
    EXPECT_FALSE(fs::exists(elsewhere.file("never-made")));

    fs::create_directory(dir.file("directory"));
    ::mkfifo(dir.file("pipe").c_str(), 0600);
    // A directory or a pipe is refused with EISDIR or EINVAL and left in place.
    EXPECT_EQ(OpenFreshFile(dir.file("directory"), 0644), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(OpenFreshFile(dir.file("pipe"), 0644), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
}
