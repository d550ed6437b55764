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
    fs::path run() const { return dir.path() / "run"; }
    fs::path download() const { return run() / "gx.tmp"; }

    void SetUp() override
    {
        fs::create_directories(run());
        fs::create_directories(dir.path() / "outside");
    }
    void writeDownload(const std::vector<RarEntry>& entries) const
    {
        TempDir::write(download(), rarArchive(GetParam(), entries));
    }
    std::vector<std::string> runFiles() const
    {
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
    EXPECT_EQ(outcome.newProgram, run() / "langque");
    EXPECT_TRUE((fs::status(run() / "langque").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(outcome.installed.size(), 3u);
}

TEST_P(RarPackage, NamesLeadingOutsideLandInsideByTheirBaseName)
{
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
    const auto oldInode = [this] {
        struct stat s {};
        ::stat((run() / "libmsc.so").c_str(), &s);
        return s.st_ino;
    };
    const ino_t before = oldInode();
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
    writeDownload({{"readme.txt", "text"}});
    ASSERT_EQ(InstallPackage(download(), run(), "pkg.rar", "").status, InstallStatus::Installed);
    EXPECT_FALSE(fs::is_symlink(run() / "readme.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "outside" / "victim"));
}

TEST_P(RarPackage, CorruptArchiveIsKeptAndReported)
{
    const std::string good = rarArchive(GetParam(), {{"a.txt", "first file"}, {"b.txt", std::string(5000, 'b')}});
    std::string damagedHeader = good;
    damagedHeader[good.size() - 5000 - 15] ^= 0x55; // inside the second file's header: its CRC no longer matches
    const std::string truncated = good.substr(0, good.size() - 2000);
    for (const std::string& archive : {damagedHeader, truncated}) {
        SCOPED_TRACE(archive.size());
        fs::remove(run() / "b.txt");
        TempDir::write(download(), archive);
        const InstallOutcome outcome = InstallPackage(download(), run(), "pkg.rar", "");
        EXPECT_EQ(outcome.status, InstallStatus::UnpackFailed);
        EXPECT_TRUE(fs::exists(run() / "pkg.rar"));
        EXPECT_FALSE(fs::exists(run() / "b.txt"));
        EXPECT_EQ(utf8(installErrorText(outcome)), "更新包解压失败，请手动解压：" + (run() / "pkg.rar").string());
        // No half-written file is left behind.
        for (const std::string& name : runFiles())
            EXPECT_EQ(name.find(".langque-unpack"), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RarPackage, ::testing::Values(4, 5),
                         [](const auto& row) { return "Rar" + std::to_string(row.param); });

TEST(PackageInstaller, TruncatedOrForeignArchivesFail)
{
    TempDir dir;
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
    const std::string right = fileSha256(dir.file("gx.tmp"));
    ASSERT_EQ(right.size(), 64u);

    InstallOutcome outcome = InstallPackage(dir.file("gx.tmp"), dir.path(), "setup.exe", sum);
    EXPECT_EQ(outcome.status, InstallStatus::ChecksumFailed);
    EXPECT_EQ(utf8(installErrorText(outcome)), "更新包校验失败!");
    EXPECT_FALSE(fs::exists(dir.file("gx.tmp")));
    EXPECT_FALSE(fs::exists(dir.file("setup.exe")));

    for (const std::string& given :
         {right, std::string(right.begin(), right.end()).insert(0, ""), std::string("not-a-sum")}) {
        TempDir::write(dir.file("gx.tmp"), package);
        std::string upper = given;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(InstallPackage(dir.file("gx.tmp"), dir.path(), "setup.exe", upper).status, InstallStatus::Installed);
    }
}

TEST(PackageInstaller, OldVersionIsNeverTheFileJustInstalled)
{
    const fs::path run = "/opt/langque";
    InstallOutcome outcome;
    outcome.newProgram = run / "langque2";
    outcome.installed = {run / "langque2", run / "libmsc.so"};
    EXPECT_TRUE(shouldDeleteOldVersion(run / "langque", outcome));
    EXPECT_FALSE(shouldDeleteOldVersion(run / "libmsc.so", outcome));
    EXPECT_FALSE(shouldDeleteOldVersion(run / "./langque2", outcome));
    outcome.installed.push_back(run / "langque");
    EXPECT_FALSE(shouldDeleteOldVersion(run / "langque", outcome));
}

} // namespace
