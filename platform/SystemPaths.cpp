#include "platform/SystemPaths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root passes every permission check, so access() also answers for a read-only mount (EROFS).
bool usableDirectory(const char* path)
{
    struct stat status {};
    return path != nullptr && path[0] == '/' && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode)
        && ::access(path, W_OK | X_OK) == 0;
}

} // namespace

SystemPaths::SystemPaths(std::filesystem::path programDirectory)
    : programDirectory_(programDirectory.empty() ? runningProgramDirectory() : std::move(programDirectory))
{
}

std::filesystem::path SystemPaths::runningProgramDirectory()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path SystemPaths::temporaryDirectory() const
{
    // A missing $TMPDIR would otherwise send temporary files into the working directory.
    const char* named = std::getenv("TMPDIR");
    return usableDirectory(named) ? std::filesystem::path(named) : std::filesystem::path("/tmp");
}

std::filesystem::path SystemPaths::userConfigDirectory() const
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "langque";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr && *home == '/' ? home : "/tmp") / ".config" / "langque";
}
