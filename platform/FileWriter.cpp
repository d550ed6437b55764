#include "platform/FileWriter.h"

#include "platform/SystemErrorText.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinkDepth = 40;

FileWriteResult failure(int error, const std::string& what)
{
    return {error, what + ": " + std::strerror(error)};
}

// The file a chain of links ends at; a link that names nothing yet ends at the name it gives.
std::optional<std::filesystem::path> followLinks(std::filesystem::path path, int& error)
{
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::error_code code;
        const std::filesystem::path next = std::filesystem::read_symlink(path, code);
        if (code) {
            error = code.value();
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = ELOOP;
    return std::nullopt;
}

// The process's umask, read without changing it (umask() would, for a moment, for every thread).
mode_t defaultMode()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// The rename is only lasting once the directory's entry is on the disk too.
void syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames the written file to its target; an exclusive one only where nothing is, which the
// check before writing cannot promise by itself.
bool putInPlace(const std::string& written, const std::filesystem::path& target, bool exclusive)
{
    if (!exclusive)
        return ::rename(written.c_str(), target.c_str()) == 0;
    if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a hard link is made only where nothing is either.
    if (::link(written.c_str(), target.c_str()) != 0)
        return false;
    ::unlink(written.c_str());
    return true;
}

} // namespace

FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                               const FileWriteOptions& options)
{
    std::filesystem::path file = target;
    if (!options.sharedDirectory && !options.exclusive) {
        int error = 0;
        const auto followed = followLinks(target, error);
        if (!followed)
            return failure(error, target.string());
        file = *followed;
    }

    mode_t mode = options.mode ? *options.mode : (options.sharedDirectory ? 0600 : defaultMode());
    std::optional<std::pair<uid_t, gid_t>> owner;
    struct stat existing {};
    if (::lstat(file.c_str(), &existing) == 0) {
        if (options.exclusive)
            return failure(EEXIST, file.string());
        if (S_ISDIR(existing.st_mode))
            return failure(EISDIR, file.string());
        // A link here is one planted in a shared directory: the rename replaces the link itself.
        if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
            return {EINVAL, file.string() + ": not a regular file", true};
        // What is found in a shared directory may be anyone's: its mode and owner are not taken over.
        if (S_ISREG(existing.st_mode) && !options.sharedDirectory) {
            if (!options.mode)
                mode = existing.st_mode & 07777;
            owner = std::make_pair(existing.st_uid, existing.st_gid);
        }
    } else if (errno != ENOENT) {
        return failure(errno, file.string());
    }

    const std::filesystem::path directory = file.parent_path();
    std::string name = (directory / ("." + file.filename().string() + ".XXXXXX")).string();
    // Created exclusively under a fresh name, so nothing planted at a temporary name is followed.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno, directory.empty() ? std::string(".") : directory.string());

    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(name.c_str());
        return failure(error, file.string());
    };
    if (!WriteAllBytes(fd, bytes))
        return abandon(errno);
    // Root saving a user's file leaves it the user's; anyone else cannot give a file away and keeps it.
    if (owner && ::geteuid() == 0 && ::fchown(fd, owner->first, owner->second) != 0)
        return abandon(errno);
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return failure(error, file.string());
    }
    if (!putInPlace(name, file, options.exclusive)) {
        const int error = errno;
        ::unlink(name.c_str());
        return failure(error, file.string());
    }
    syncDirectory(directory);
    return {};
}

bool WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string fileWriteFailureText(const FileWriteResult& result)
{
    return result.notRegularFile ? gbk("不是普通文件") : systemErrorText(result.error);
}
