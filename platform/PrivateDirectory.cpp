/*
 * Makes a directory of the process's own with mkdtemp on the first call to path(). It holds an
 * exclusive flock on an open descriptor of that directory for the object's life. The destructor
 * removes the tree and then closes the descriptor, which drops the lock. Before a new directory is
 * made, prefixed entries of this user that are unlocked and old enough are deleted. Directories of
 * live processes still hold their lock and are left alone.
 */
#include "platform/PrivateDirectory.h"

#include "platform/FileWriter.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kPrefix = "langque-";

// Unlocked and this old: a killed process's. The age covers the moment between making and locking.
constexpr time_t kStaleSeconds = 10;

bool stale(int parentFd, const char* name)
{
    // O_NOFOLLOW makes the open fail on a symlink with a matching name, so such an entry is kept
    // and not followed elsewhere.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The lock is let go again at once: the directory is only looked at, and the removal below
    // touches nothing but this user's own files.
    const bool found = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0
        && now.tv_sec - status.st_mtim.tv_sec >= kStaleSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return found;
}

void removeStaleDirectories(const std::filesystem::path& parent)
{
    DIR* listing = ::opendir(parent.c_str());
    if (listing == nullptr)
        return;
    // Names are gathered first and removed only after closedir, so the directory is not changed
    // while it is being listed.
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(listing)) {
        if (IsTemporaryName(entry->d_name, kPrefix) && stale(::dirfd(listing), entry->d_name))
            leftovers.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& name : leftovers) {
        std::error_code ignored;
        // Errors are ignored; whatever stays is looked at again the next time a directory is made.
        std::filesystem::remove_all(parent / name, ignored);
    }
}

} // namespace

PrivateDirectory::PrivateDirectory(std::filesystem::path parent) : parent_(std::move(parent))
{
}

PrivateDirectory::~PrivateDirectory()
{
    // Nothing was made, so there is nothing to remove or unlock.
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    ::close(lock_);
}

const std::filesystem::path& PrivateDirectory::path()
{
    // A directory already made is returned as is. An empty parent makes nothing, so every call
    // returns empty.
    if (!path_.empty() || parent_.empty())
        return path_;
    removeStaleDirectories(parent_);
    std::string pattern = (parent_ / (std::string(kPrefix) + "XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place and creates the directory with mode 0700. On failure
    // path_ stays empty, and the next call tries again.
    if (::mkdtemp(pattern.data()) == nullptr)
        return path_;
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // When the lock cannot be taken, the new empty directory is removed and an empty path is
    // returned.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(pattern.c_str());
        return path_;
    }
    // The descriptor stays open because closing it would release the flock, and another process's
    // sweep would then count the directory as stale.
    lock_ = fd;
    path_ = pattern;
    return path_;
}
