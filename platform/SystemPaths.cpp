#include "platform/SystemPaths.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Root passes every permission check, so access() also answers for a read-only mount (EROFS).
bool usableDirectory(const char* path)
{
    struct stat status {};
    return path != nullptr && path[0] == '/' && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode)
        && ::access(path, W_OK | X_OK) == 0;
}

// Where a system keeps the programs it installs: a copy found there is the system's, however it came.
bool systemProgramDirectory(const fs::path& directory)
{
    static constexpr std::array<std::string_view, 8> places = {"/usr/bin",   "/usr/local/bin",  "/bin",
                                                               "/usr/sbin",  "/usr/local/sbin", "/sbin",
                                                               "/usr/games", "/usr/local/games"};
    for (const std::string_view place : places) {
        if (directory == fs::path(place))
            return true;
    }
    return false;
}

// Whether nobody but root and owner can change what is found under the path: every directory on the
// way to it, as written and with its links resolved, belongs to one of them and nobody else can
// write it, or (like /tmp) is sticky, so that nobody else can take away or replace what they put
// there. The directory itself may not even be sticky: anybody could put a library into it.
bool changeableOnlyBy(const fs::path& directory, uid_t owner)
{
    const auto trusted = [owner](const fs::path& path, bool last) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
        if (status.st_uid != 0 && status.st_uid != owner)
            return false;
        const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        return !othersWrite || (!last && (status.st_mode & S_ISVTX) != 0);
    };
    std::error_code error;
    const fs::path real = fs::canonical(directory, error);
    if (error)
        return false;
    for (const fs::path& path : {directory, real}) {
        bool last = true;
        for (fs::path step = path;; step = step.parent_path()) {
            if (!trusted(step, last))
                return false;
            last = false;
            if (step == step.parent_path())
                break;
        }
    }
    return true;
}

fs::path withoutTrailingSeparator(fs::path path)
{
    path = path.lexically_normal();
    return path.has_filename() || path == path.root_path() ? path : path.parent_path();
}

// Where the package puts the engine library: <prefix>/lib/langque beside <prefix>/bin.
fs::path installedLibraryDirectory(const fs::path& programDirectory)
{
    return programDirectory.parent_path() / "lib" / "langque";
}

} // namespace

SystemPaths::SystemPaths(fs::path programDirectory)
    : programDirectory_(programDirectory.empty() ? runningProgramDirectory() : std::move(programDirectory))
{
    libraryDirectories_.push_back(programDirectory_);
    if (programDirectory_.empty())
        return;
    std::error_code error;
    const fs::path directory = withoutTrailingSeparator(fs::absolute(programDirectory_, error));
    const fs::path library = installedLibraryDirectory(directory);
    const bool layout = directory.filename() == "bin" && fs::is_directory(library, error);
    installed_ = layout || systemProgramDirectory(directory);

    // The installed layout's directory is the program's own only when nobody else can have put a
    // library there: a program unpacked under /tmp/bin must not load /tmp/lib/langque.
    struct stat status {};
    if (layout && ::stat(directory.c_str(), &status) == 0 && changeableOnlyBy(library, status.st_uid))
        libraryDirectories_.push_back(library);
}

fs::path SystemPaths::runningProgramDirectory()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

fs::path SystemPaths::temporaryDirectory() const
{
    // A missing $TMPDIR would otherwise send temporary files into the working directory.
    const char* named = std::getenv("TMPDIR");
    return usableDirectory(named) ? fs::path(named) : fs::path("/tmp");
}

fs::path SystemPaths::userConfigDirectory() const
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/')
        return fs::path(xdg) / "langque";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && *home == '/' ? home : "/tmp") / ".config" / "langque";
}

fs::path SystemPaths::exportDirectory() const
{
    if (!installed_)
        return programDirectory_;
    const char* home = std::getenv("HOME");
    struct stat status {};
    if (home != nullptr && *home == '/' && ::stat(home, &status) == 0 && S_ISDIR(status.st_mode))
        return home;
    return userConfigDirectory();
}
