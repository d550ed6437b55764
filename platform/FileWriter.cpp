#include "platform/FileWriter.h"

#include "platform/SystemErrorText.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinkDepth = 40;

// A temporary file this old and not locked is a dead writer's. The age covers the moment between the
// file's creation and its lock.
constexpr time_t kStaleSeconds = 10;

// Removes one leftover if it is a regular file of this user's that nobody holds and that has not
// changed for a while; anything else found under such a name is left alone.
void removeIfStale(int directoryFd, const char* name)
{
    const int fd = ::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
        && now.tv_sec - status.st_mtim.tv_sec >= kStaleSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Still the file that was looked at: the name was not given to another since.
        struct stat named {};
        if (::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == status.st_dev
            && named.st_ino == status.st_ino)
            ::unlinkat(directoryFd, name, 0);
    }
    ::close(fd);
}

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

ReplacingFile::~ReplacingFile()
{
    abandon();
}

FileWriteResult ReplacingFile::open(const std::filesystem::path& target, const FileWriteOptions& options)
{
    abandon();
    exclusive_ = options.exclusive;
    owner_.reset();
    file_ = target;
    if (!options.sharedDirectory && !options.exclusive && !options.replaceLink) {
        int error = 0;
        const auto followed = followLinks(target, error);
        if (!followed)
            return failure(error, target.string());
        file_ = *followed;
    }

    const bool newIsPrivate = options.sharedDirectory;
    mode_ = options.mode ? *options.mode : (newIsPrivate ? 0600 : defaultMode());
    struct stat existing {};
    if (::lstat(file_.c_str(), &existing) == 0) {
        if (options.exclusive)
            return failure(EEXIST, file_.string());
        if (S_ISDIR(existing.st_mode))
            return failure(EISDIR, file_.string());
        // A link here is one that is replaced, never followed: the rename puts the file in its place.
        if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
            return {EINVAL, file_.string() + ": not a regular file", true};
        // What is found in a shared directory may be anyone's: its mode and owner are not taken over.
        if (S_ISREG(existing.st_mode) && !options.sharedDirectory) {
            if (!options.mode)
                mode_ = existing.st_mode & 07777;
            owner_ = std::make_pair(existing.st_uid, existing.st_gid);
        }
    } else if (errno != ENOENT) {
        return failure(errno, file_.string());
    }

    const std::filesystem::path directory = file_.parent_path();
    const std::string prefix = "." + file_.filename().string() + ".";
    RemoveStaleTemporaries(directory, prefix);
    std::string name = (directory / (prefix + "XXXXXX")).string();
    // Created exclusively under a fresh name, so nothing planted at a temporary name is followed; locked
    // while it is written, so that it is never taken for a dead writer's leftover.
    fd_ = CreateLockedTemporary(name);
    if (fd_ < 0)
        return failure(errno, directory.empty() ? std::string(".") : directory.string());
    written_ = name;
    return {};
}

FileWriteResult ReplacingFile::fail(int error)
{
    abandon();
    return failure(error, file_.string());
}

FileWriteResult ReplacingFile::commit()
{
    if (fd_ < 0)
        return failure(EBADF, file_.string());
    // Root saving a user's file leaves it the user's; anyone else cannot give a file away and keeps it.
    if (owner_ && ::geteuid() == 0 && ::fchown(fd_, owner_->first, owner_->second) != 0)
        return fail(errno);
    if (::fchmod(fd_, mode_) != 0)
        return fail(errno);
    if (::fsync(fd_) != 0)
        return fail(errno);
    // Renamed while still open, and so still locked: until then it is a live writer's, never a leftover.
    if (!putInPlace(written_, file_, exclusive_))
        return fail(errno);
    // The bytes are on the disk already; a failing close loses nothing.
    const int fd = fd_;
    fd_ = -1;
    ::close(fd);
    syncDirectory(file_.parent_path());
    written_.clear();
    return {};
}

void ReplacingFile::abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(written_.c_str());
    }
    written_.clear();
}

FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                               const FileWriteOptions& options)
{
    ReplacingFile file;
    if (FileWriteResult opened = file.open(target, options); !opened)
        return opened;
    if (!WriteAllBytes(file.descriptor(), bytes))
        return file.fail(errno);
    return file.commit();
}

int CreateLockedTemporary(std::string& pattern)
{
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

void RemoveStaleTemporaries(const std::filesystem::path& directory, std::string_view prefix)
{
    DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        if (IsTemporaryName(entry->d_name, prefix))
            removeIfStale(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}

bool IsTemporaryName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : name.substr(prefix.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int OpenFreshFile(const std::filesystem::path& file, mode_t mode)
{
    struct stat existing {};
    if (::lstat(file.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
            errno = EINVAL;
            return -1;
        }
        // The name itself goes, a link without what it names.
        if (::unlink(file.c_str()) != 0)
            return -1;
    }
    // Whatever appears at the name meanwhile makes the open fail instead of being written through.
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
