#include "platform/SettingsPlace.h"

#include <cstdlib>
#include <unistd.h>

namespace {

bool directoryWritable(const std::filesystem::path& directory)
{
    // Permission bits say nothing for root; only an actual creation tells.
    std::string name = (directory / ".langque-write-probe-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(name.c_str());
    return true;
}

} // namespace

SettingsPlace FindSettingsPlace(const ProgramPaths& paths)
{
    const std::filesystem::path beside = paths.programDirectory() / "config.ini";
    const std::filesystem::path user = paths.userConfigDirectory() / "config.ini";
    SettingsPlace place;
    // An installed copy's directory belongs to the system's package tools: even root, who could
    // write it, keeps the settings in the user's directory, and a config.ini there is only read.
    place.besideWritable = !paths.installedCopy();
    place.programDirectoryWritable = place.besideWritable && directoryWritable(paths.programDirectory());
    place.saved = place.programDirectoryWritable ? beside : user;
    place.other = place.programDirectoryWritable ? user : beside;
    return place;
}
