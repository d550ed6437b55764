#include "online/PackageInstaller.h"

#include "platform/AsciiText.h"
#include "platform/FileWriter.h"
#include "platform/TextCodec.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fs = std::filesystem;

namespace {

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

struct EvpDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// An archive entry's name reduced to what follows its last separator; Windows archives use "\".
std::string entryBaseName(const char* path)
{
    std::string name = path != nullptr ? path : "";
    const size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}

// The entry's data into a fresh file beside the target, which then takes the target's name: whatever
// was there (a running program, a mapped library, a link) keeps its own contents.
bool extractEntry(archive* a, const fs::path& target)
{
    std::string pattern = (target.parent_path() / ".langque-unpack-XXXXXX").string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const fs::path temporary = pattern;
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || !WriteAllBytes(fd.get(), std::string_view(buffer, static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
    }
    ok = ::fchmod(fd.get(), 0644) == 0 && ok;
    ok = fd.close() && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool isSha256Text(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

std::string installErrorText(const InstallOutcome& outcome)
{
    switch (outcome.status) {
    case InstallStatus::ChecksumFailed:
        return gbk("更新包校验失败!");
    case InstallStatus::MoveFailed:
        return gbk("不能打开本地的文件!");
    case InstallStatus::UnpackFailed:
        return gbk("更新包解压失败，请手动解压：") + gbk(outcome.package.string());
    case InstallStatus::Installed:
        break;
    }
    return {};
}

std::string packageBaseName(const std::string& packageFileName)
{
    const std::string name = entryBaseName(packageFileName.c_str());
    return name.empty() ? std::string("temp.rar") : name;
}

fs::path newProgramFor(const fs::path& package)
{
    const std::string name = package.filename().string();
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    if (extension == "rar" && dot > 0)
        return package.parent_path() / name.substr(0, dot);
    if (extension == "exe")
        return package;
    return {};
}

std::string fileSha256(const fs::path& file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const std::unique_ptr<EVP_MD_CTX, EvpDeleter> context(EVP_MD_CTX_new());
    if (fd.get() < 0 || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return lowerHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool ExtractPackage(const fs::path& archivePath, const fs::path& destination, std::vector<fs::path>& installed)
{
    const std::unique_ptr<archive, ArchiveDeleter> a(archive_read_new());
    if (!a)
        return false;
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        return false;
    const std::string ownName = archivePath.filename().string();
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            return true;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return false;
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr
            || archive_entry_symlink(entry) != nullptr)
            continue;
        const std::string name = entryBaseName(archive_entry_pathname(entry));
        if (name.empty() || name == ownName)
            continue;
        const fs::path target = destination / name;
        if (!extractEntry(a.get(), target))
            return false;
        installed.push_back(target);
    }
}

InstallOutcome InstallPackage(const fs::path& download, const fs::path& runDirectory,
                              const std::string& packageFileName, const std::string& expectedSha256)
{
    InstallOutcome outcome;
    outcome.package = runDirectory / packageBaseName(packageFileName);
    if (isSha256Text(expectedSha256) && fileSha256(download) != lowerAscii(expectedSha256)) {
        std::error_code ignored;
        fs::remove(download, ignored);
        outcome.status = InstallStatus::ChecksumFailed;
        return outcome;
    }
    if (::rename(download.c_str(), outcome.package.c_str()) != 0) {
        outcome.status = InstallStatus::MoveFailed;
        return outcome;
    }
    outcome.installed.push_back(outcome.package);
    outcome.newProgram = newProgramFor(outcome.package);
    const std::string name = outcome.package.filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rar") == 0) {
        if (!ExtractPackage(outcome.package, runDirectory, outcome.installed)) {
            outcome.status = InstallStatus::UnpackFailed;
            return outcome;
        }
        std::error_code ignored;
        fs::remove(outcome.package, ignored);
        std::erase(outcome.installed, outcome.package);
    }
    if (!outcome.newProgram.empty()) {
        std::error_code ignored;
        fs::permissions(outcome.newProgram, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add | fs::perm_options::nofollow, ignored);
    }
    return outcome;
}

bool shouldDeleteOldVersion(const fs::path& oldProgram, const InstallOutcome& outcome)
{
    if (oldProgram.empty())
        return false;
    const fs::path old = fs::absolute(oldProgram).lexically_normal();
    if (fs::absolute(outcome.newProgram).lexically_normal() == old && !outcome.newProgram.empty())
        return false;
    for (const fs::path& file : outcome.installed) {
        if (fs::absolute(file).lexically_normal() == old)
            return false;
    }
    return true;
}
