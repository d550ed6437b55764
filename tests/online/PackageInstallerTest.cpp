/*
 * Tests InstallPackage, which takes a downloaded file and a package name and either unpacks a
 * lowercase .rar archive flat into the run directory or keeps the file under the package's base
 * name, reporting the result in an InstallOutcome. The RarPackage fixture builds each archive in
 * the RAR format given by the test parameter, 4 or 5, inside a run directory that has a sibling
 * "outside" directory. The tests pin the following: names are cut to their base name; existing
 * files get new inodes; damaged, mismatched or oversized archives are refused before anything is
 * written and kept under the package name; unusable names and redirections are skipped and listed;
 * checksums are compared without regard to case.
 */
#include "online/PackageInstaller.h"
#include "platform/TextCodec.h"
#include "support/RarWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The two RAR formats behave alike.
class RarPackage : public ::testing::TestWithParam<int> {
protected:
    // The download always sits at run/gx.tmp, inside the very directory it is installed into.
    fs::path run() const { return dir.path() / "run"; }
    fs::path download() const { return run() / "gx.tmp"; }

    void SetUp() override
    {
        fs::create_directories(run());
        // outside is a sibling of run, so a name that climbs one level out of run would land
        // there; the escape test checks that it stays empty.
        fs::create_directories(dir.path() / "outside");
    }
    void writeDownload(const std::vector<RarEntry>& entries) const
    {
        // GetParam() selects the archive format, so every TEST_P runs once for each format.
        TempDir::write(download(), rarArchive(GetParam(), entries));
    }
    std::vector<std::string> runFiles() const
    {
        // Sorted names let tests compare the exact directory contents. The expected lists show
        // that gx.tmp is gone after a good unpack and that a file with the package name appears
        // after a failed one.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(run()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

TEST_P(RarPackage, EveryFileLandsFlatAndTheProgramIsMadeExecutable)
{
    // Backslash and slash paths both reduce to their last component, and the directory entry
    // produces nothing. The readme's length is given as 15 so its NUL and 0xFF bytes reach the
    // archive intact.
    writeDownload({
        {"langque", "#!/bin/sh\necho new\n"},
        {"lib\\libmsc.so", "engine library"},
        {"docs/manual/readme.txt", std::string("line\r\n\0binary\xff", 15)},
        {"docs", "", RarEntry::Kind::Directory},
    });
    const InstallOutcome outcome = InstallPackage(download(), run(), "langque.rar", "");
    ASSERT_EQ(outcome.status, InstallStatus::Installed);
    EXPECT_EQ(runFiles(), (std::vector<std::string>{"langque", "libmsc.so", "readme.txt"}));
    EXPECT_EQ(TempDir::read(run() / "libmsc.so"), "engine library");
    EXPECT_EQ(TempDir::read(run() / "readme.txt"), std::string("line\r\n\0binary\xff", 15));
    // The program is the entry named like the package without .rar, and it is the file checked for
    // the owner's execute bit.
    EXPECT_EQ(outcome.newProgram, run() / "langque");
    EXPECT_TRUE((fs::status(run() / "langque").permissions() & fs::perms::owner_exec) != fs::perms::none);
    // Three files are installed; the directory entry is not counted.
    EXPECT_EQ(outcome.installed.size(), 3u);
}

TEST_P(RarPackage, NamesLeadingOutsideLandInsideByTheirBaseName)
{
    // The names cover a parent-relative path, an absolute one, a backslash path climbing two
    // levels, a bare '..' and a symlink pointing outside. Only the three with a usable base name
    // are written, and all of them go into run.
    writeDownload({
        {"../outside/escaped.txt", "one"},
        {"/etc/absolute.txt", "two"},
        {"..\\..\\windows.txt", "three"},
        {"..", "dots"},
        {"link", "../outside/target", RarEntry::Kind::Symlink},
    });
    const InstallOutcome outcome = InstallPackage(download(), run(), "pkg.rar", "");
    ASSERT_EQ(outcome.status, InstallStatus::Installed);
    EXPECT_EQ(runFiles(), (std::vector<std::string>{"absolute.txt", "escaped.txt", "windows.txt"}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside"));
    EXPECT_FALSE(fs::exists(fs::path("/etc/absolute.txt")));
}

TEST_P(RarPackage, AnExistingFileIsReplacedNotRewritten)
{
    // The running program and its library are mapped: their inodes must keep the old contents.
    TempDir::write(run() / "libmsc.so", "old library");
    // Reads the inode at the path each time it is called, so calling it again after the install
    // shows whether a new file took the name.
    const auto oldInode = [this] {
        struct stat s {};
        ::stat((run() / "libmsc.so").c_str(), &s);
        return s.st_ino;
    };
    const ino_t before = oldInode();
    // Keeps the old file open: after the install the descriptor must still read the 11 bytes of
    // "old library", which holds only if the new file took the name with a new inode instead of
    // overwriting the old one.
    const int keep = ::open((run() / "libmsc.so").c_str(), O_RDONLY);
    writeDownload({{"libmsc.so", "new library"}});
    ASSERT_EQ(InstallPackage(download(), run(), "pkg.rar", "").status, InstallStatus::Installed);
    EXPECT_EQ(TempDir::read(run() / "libmsc.so"), "new library");
    EXPECT_NE(oldInode(), before);
    char old[11] = {};
    EXPECT_EQ(::pread(keep, old, 11, 0), 11);
    EXPECT_EQ(std::string(old, 11), "old library");
    ::close(keep);

    // A link in the run directory is replaced as well, never followed.
    fs::create_symlink(dir.path() / "outside" / "victim", run() / "readme.txt");
    // The link's target does not exist, so a write through it would create victim in outside; its
    // absence afterwards shows the link was replaced.
    writeDownload({{"readme.txt", "text"}});
    ASSERT_EQ(InstallPackage(download(), run(), "pkg.rar", "").status, InstallStatus::Installed);
    EXPECT_FALSE(fs::is_symlink(run() / "readme.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "outside" / "victim"));
}

TEST_P(RarPackage, CorruptArchiveIsKeptAndReported)
{
    // Two files let the damage sit in the second entry, while the first, a.txt, already has an
    // installed version that must survive.
    const std::string good = rarArchive(GetParam(), {{"a.txt", "first file"}, {"b.txt", std::string(5000, 'b')}});
    TempDir::write(run() / "a.txt", "the installed one");
    std::string damagedHeader = good;
    damagedHeader[good.size() - 5000 - 15] ^= 0x55; // inside the second file's header: its CRC no longer matches
    // Dropping the last 2000 bytes cuts into b.txt's 5000 data bytes, so the archive ends inside
    // an entry.
    const std::string truncated = good.substr(0, good.size() - 2000);
    for (const std::string& archive : {damagedHeader, truncated}) {
        SCOPED_TRACE(archive.size());
        // b.txt is removed before each round, so the check below sees what this attempt wrote, not
        // what an earlier one did.
        fs::remove(run() / "b.txt");
        TempDir::write(download(), archive);
        const InstallOutcome outcome = InstallPackage(download(), run(), "pkg.rar", "");
        EXPECT_EQ(outcome.status, InstallStatus::UnpackFailed);
        // The failed download is kept under the package name, the path the message tells the user
        // to unpack by hand.
        EXPECT_TRUE(fs::exists(run() / "pkg.rar"));
        EXPECT_FALSE(fs::exists(run() / "b.txt"));
        EXPECT_EQ(TempDir::read(run() / "a.txt"), "the installed one"); // nothing half-installed
        EXPECT_EQ(utf8(installErrorText(outcome)), "更新包解压失败，请手动解压：" + (run() / "pkg.rar").string());
        // No half-written file is left behind.
        for (const std::string& name : runFiles())
            EXPECT_EQ(name.find(".langque-unpack"), std::string::npos) << name;
    }
}

// The archive library hands out a stored entry's data without checking it: a package whose data does
// not match the CRC-32 its header gives is refused before anything is written, and left for the user.
TEST_P(RarPackage, AStoredEntryThatDoesNotMatchItsChecksumRefusesThePackage)
{
    // The existing program must keep its contents when the package is refused.
    TempDir::write(run() / "langque", "the running program");
    std::string archive =
        rarArchive(GetParam(), {{"langque", "#!/bin/sh\necho new\n"}, {"libmsc.so", std::string(5000, 'l')}});
    // The 5000 'l' bytes are found verbatim in the archive, so the entry is stored uncompressed.
    // Changing the byte at offset 2500 within them breaks only the data, while the header's CRC-32
    // still describes the original.
    archive[archive.find(std::string(5000, 'l')) + 2500] = 'X';
    TempDir::write(download(), archive);
    const InstallOutcome outcome = InstallPackage(download(), run(), "langque.rar", "");
    EXPECT_EQ(outcome.status, InstallStatus::UnpackFailed);
    EXPECT_NE(outcome.problem.find("libmsc.so"), std::string::npos) << outcome.problem;
    EXPECT_EQ(utf8(installErrorText(outcome)), "更新包解压失败，请手动解压：" + (run() / "langque.rar").string());
    // Only the old program and the package under its name remain; even langque, whose own data was
    // sound, was not written.
    EXPECT_EQ(runFiles(), (std::vector<std::string>{"langque", "langque.rar"}));
    EXPECT_EQ(TempDir::read(run() / "langque"), "the running program");
}

// A name no file should have (a line break, a tab, a control character of either set, bytes that are
// no UTF-8) is not unpacked; the install goes on and lists it, each unusable byte a "?".
TEST_P(RarPackage, EntriesWithNamesNoFileShouldHaveAreLeftAndListed)
{
    // Three names fail on control characters (line feed, tab, and U+0085 encoded as C2 85), and
    // one fails on the byte 0xFF, which is not valid UTF-8. The Chinese name is valid UTF-8 and is
    // installed.
    writeDownload({
        {"evil\nname.txt", "one"},
        {"tab\tname.txt", "two"},
        {"next\xC2\x85line.txt", "three"},
        {"bad\xFF.txt", "four"},
        {"好的.txt", "five"},
    });
    const InstallOutcome outcome = InstallPackage(download(), run(), "pkg.rar", "");
    ASSERT_EQ(outcome.status, InstallStatus::Installed);
    EXPECT_EQ(runFiles(), (std::vector<std::string>{"好的.txt"}));
    // Skipped names keep archive order; only the first two are pinned exactly, showing a single
    // '?' in place of each bad byte.
    ASSERT_EQ(outcome.skipped.size(), 4u);
    EXPECT_EQ(outcome.skipped[0], "evil?name.txt");
    EXPECT_EQ(outcome.skipped[1], "tab?name.txt");
    for (const std::string& name : outcome.skipped)
        EXPECT_EQ(name.find_first_of("\n\t\xFF"), std::string::npos) << name;
    const std::string text = utf8(skippedEntriesText(outcome));
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the heading line and the first two names, each ended by CRLF.
    EXPECT_EQ(text.rfind("更新包中的以下条目不是普通文件或名称无效，未解压：\r\nevil?name.txt\r\ntab?name.txt\r\n", 0),
              0u)
        << text;
}

// Nothing limits what a package claims: beyond the entry count or the unpacked total it is refused before
// a byte is written, whatever its entries hold.
TEST_P(RarPackage, APackageBeyondItsLimitsIsRefusedBeforeWriting)
{
    std::vector<RarEntry> many;
    // kMostPackageEntries + 1 entries of one byte each: one above the limit, however small they
    // are.
    for (size_t i = 0; i <= kMostPackageEntries; ++i)
        many.push_back({"f" + std::to_string(i), "x"});
    struct Row {
        const char* name;
        std::vector<RarEntry> entries;
        const char* problem;
    };
    // 700u << 20 is 734003200 bytes, and the two claims sum to 1468006400 while each entry really
    // holds one byte, so the refusal rests on the declared sizes.
    const Row rows[] = {
        {"one entry more than allowed", many, "entries"},
        {"two entries that claim 700 MB each",
         {{"a", "x", RarEntry::Kind::File, 700u << 20}, {"b", "x", RarEntry::Kind::File, 700u << 20}},
         "bytes once unpacked"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeDownload(row.entries);
        const InstallOutcome outcome = InstallPackage(download(), run(), "pkg.rar", "");
        EXPECT_EQ(outcome.status, InstallStatus::UnpackFailed);
        // problem names the limit that was hit: the entry count or the bytes once unpacked.
        EXPECT_NE(outcome.problem.find(row.problem), std::string::npos) << outcome.problem;
        EXPECT_EQ(runFiles(), std::vector<std::string>{"pkg.rar"});
        // Only the kept package remains; it is removed so the next row starts from an empty run
        // directory.
        fs::remove(run() / "pkg.rar");
    }
}

// A package name is GBK in the program; on the disk it is UTF-8, so the new program is found and started.
TEST_P(RarPackage, AChineseNamedPackageIsUnpackedAndItsProgramFound)
{
    writeDownload({{"朗雀语音", "#!/bin/sh\n"}});
    // The package name arrives GBK-encoded with a directory part. The directory is dropped, and
    // the program is found under its UTF-8 name on disk.
    const InstallOutcome outcome = InstallPackage(download(), run(), gbk("下载/朗雀语音.rar"), "");
    ASSERT_EQ(outcome.status, InstallStatus::Installed);
    EXPECT_EQ(outcome.newProgram, run() / "朗雀语音");
    EXPECT_EQ(runFiles(), std::vector<std::string>{"朗雀语音"});
    EXPECT_TRUE((fs::status(outcome.newProgram).permissions() & fs::perms::owner_exec) != fs::perms::none);

    // An unreadable file under a GBK name must give a message whose path is UTF-8.
    TempDir::write(download(), "not an archive");
    const InstallOutcome failed = InstallPackage(download(), run(), gbk("朗雀语音.rar"), "");
    EXPECT_EQ(utf8(installErrorText(failed)), "更新包解压失败，请手动解压：" + (run() / "朗雀语音.rar").string());
}

// Instantiates every RarPackage test for formats 4 and 5, named Rar4 and Rar5 in the output.
INSTANTIATE_TEST_SUITE_P(Formats, RarPackage, ::testing::Values(4, 5),
                         [](const auto& row) { return "Rar" + std::to_string(row.param); });

TEST(PackageInstaller, TruncatedOrForeignArchivesFail)
{
    TempDir dir;
    // A RAR 5 archive cut to its first 1000 bytes, plain text, and an empty file must all fail to
    // unpack.
    for (const std::string& bytes :
         {rar5Archive({{"a", std::string(3000, 'a')}}).substr(0, 1000), std::string("not an archive"), std::string()}) {
        SCOPED_TRACE(bytes.size());
        TempDir::write(dir.file("gx.tmp"), bytes);
        EXPECT_EQ(InstallPackage(dir.file("gx.tmp"), dir.path(), "p.rar", "").status, InstallStatus::UnpackFailed);
    }
}

TEST(PackageInstaller, ExtensionDecidesWhatIsUnpackedAndStarted)
{
    struct Row {
        const char* name;
        const char* program; // empty: nothing to start
        bool unpacked;
    };
    // Only the exact lowercase .rar suffix unpacks, and only lowercase .exe names a program.
    // Uppercase suffixes, .zip and no suffix keep the file with nothing to start. The traversal
    // name lands in dir as evil.exe, as the parent_path check shows.
    const Row rows[] = {
        {"langque.rar", "langque", true},
        {"langque.RAR", "", false},
        {"setup.exe", "setup.exe", false},
        {"setup.EXE", "", false},
        {"update.zip", "", false},
        {"noextension", "", false},
        {"../../evil.exe", "evil.exe", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        TempDir::write(dir.file("gx.tmp"), rar4Archive({{"langque", "program"}}));
        const InstallOutcome outcome = InstallPackage(dir.file("gx.tmp"), dir.path(), row.name, "");
        ASSERT_EQ(outcome.status, InstallStatus::Installed);
        EXPECT_EQ(outcome.newProgram, *row.program ? dir.path() / row.program : fs::path());
        EXPECT_EQ(fs::exists(dir.file("langque")), row.unpacked);
        // The package stays on disk exactly when nothing was unpacked.
        EXPECT_EQ(fs::exists(outcome.package), !row.unpacked);
        EXPECT_EQ(outcome.package.parent_path(), dir.path());
        if (*row.program) {
            EXPECT_TRUE((fs::status(outcome.newProgram).permissions() & fs::perms::owner_exec) != fs::perms::none);
        }
    }
}

TEST(PackageInstaller, ChecksumWhenTheMakerGivesOne)
{
    const std::string package = "#!/bin/sh\n";
    const std::string sum = "b3a1a0e6fb6e4f8ea4bd8dd7d2b4bdf0d5b0b7b9f1e3d7c4f0a8b0c2f4d7d5a9"; // not the package's
    TempDir dir;
    TempDir::write(dir.file("gx.tmp"), package);
    // The true digest is 64 hex characters, a SHA-256 written out.
    const std::string right = fileSha256(dir.file("gx.tmp"));
    ASSERT_EQ(right.size(), 64u);

    // A mismatch deletes the download and installs nothing under the package name.
    InstallOutcome outcome = InstallPackage(dir.file("gx.tmp"), dir.path(), "setup.exe", sum);
    EXPECT_EQ(outcome.status, InstallStatus::ChecksumFailed);
    EXPECT_EQ(utf8(installErrorText(outcome)), "更新包校验失败!");
    EXPECT_FALSE(fs::exists(dir.file("gx.tmp")));
    EXPECT_FALSE(fs::exists(dir.file("setup.exe")));

    // Each value is upper-cased before use. The true digest is accepted that way, so case is
    // ignored, and a value that is no digest at all does not stop the install. The download is
    // rewritten each round because an install consumes it.
    for (const std::string& given :
         {right, std::string(right.begin(), right.end()).insert(0, ""), std::string("not-a-sum")}) {
        TempDir::write(dir.file("gx.tmp"), package);
        std::string upper = given;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(InstallPackage(dir.file("gx.tmp"), dir.path(), "setup.exe", upper).status, InstallStatus::Installed);
    }
}

// Redirection entries (a junction, a copy of another entry, a hard link, a symbolic link) carry no data
// of their own; unpacked as files they would empty the program and its library. They are left, listed,
// and the files of their names keep their contents.
TEST(PackageInstaller, RedirectionsNeverReplaceAFileAndAreListed)
{
    TempDir dir;
    TempDir::write(dir.file("libmsc.so"), "good library");
    TempDir::write(dir.file("langque"), "good program");
    // The junction and the file copy carry the names of the existing library and program
    // (bin\langque reduces to langque), so writing them as files would overwrite both.
    TempDir::write(dir.file("gx.tmp"),
                   rar5Archive({
                       {"readme.txt", "new text"},
                       {"libmsc.so", "readme.txt", RarEntry::Kind::Junction},
                       {"bin\\langque", "readme.txt", RarEntry::Kind::FileCopy},
                       {"hard", "readme.txt", RarEntry::Kind::HardLink},
                       {"soft", "readme.txt", RarEntry::Kind::Symlink},
                   }));
    const InstallOutcome outcome = InstallPackage(dir.file("gx.tmp"), dir.path(), "update.rar", "");
    ASSERT_EQ(outcome.status, InstallStatus::Installed);
    EXPECT_EQ(TempDir::read(dir.file("libmsc.so")), "good library");
    EXPECT_EQ(TempDir::read(dir.file("langque")), "good program");
    EXPECT_EQ(TempDir::read(dir.file("readme.txt")), "new text");
    // symlink_status looks at a link itself, so a dangling or live link at either name would fail
    // these checks.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("hard"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("soft"))));
    // Skipped entries are listed by base name, in archive order.
    EXPECT_EQ(outcome.skipped, (std::vector<std::string>{"libmsc.so", "langque", "hard", "soft"}));
    EXPECT_EQ(outcome.installed, std::vector<fs::path>{dir.file("readme.txt")});
}

TEST(PackageInstaller, OldVersionIsNeverTheFileJustInstalled)
{
    const fs::path run = "/opt/langque";
    // The outcome is built by hand, so no files are involved.
    InstallOutcome outcome;
    outcome.newProgram = run / "langque2";
    outcome.installed = {run / "langque2", run / "libmsc.so"};
    // The old program may go because it is not among the installed files.
    EXPECT_TRUE(shouldDeleteOldVersion(run / "langque", outcome));
    EXPECT_FALSE(shouldDeleteOldVersion(run / "libmsc.so", outcome));
    // "./langque2" names the installed program by another spelling, so the comparison sees through
    // the '.' component.
    EXPECT_FALSE(shouldDeleteOldVersion(run / "./langque2", outcome));
    // Once the old program's name is itself installed, deleting it would remove the new file.
    outcome.installed.push_back(run / "langque");
    EXPECT_FALSE(shouldDeleteOldVersion(run / "langque", outcome));
}

} // namespace
