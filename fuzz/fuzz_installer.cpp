// The update installer over arbitrary package bytes: whatever the archive
// holds, only regular files land, flat in the run directory, all of them or
// none; nothing is written beside it, no link, device or directory is made,
// no temporary file is left, and the result says what happened.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "online/PackageInstaller.h"

namespace fs = std::filesystem;

namespace {

// Scratch space of this process: root/download is the package as received,
// root/run the run directory, and root/outside must stay as it is. Removed at exit.
char scratchName[] = "/tmp/langque-fuzz-installer-XXXXXX";

const fs::path& scratch()
{
    static const fs::path root = [] {
        check(::mkdtemp(scratchName) != nullptr);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratchName, ignored);
        });
        const fs::path made = scratchName;
        fs::create_directory(made / "run");
        fs::create_directory(made / "outside");
        std::ofstream(made / "outside" / "kept") << "kept";
        return made;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& root = scratch();
    const fs::path run = root / "run", download = root / "download";
    {
        std::ofstream out(download, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(out.good());
    }

    const InstallOutcome outcome = InstallPackage(download, run, "update.rar", {});
    check(outcome.status == InstallStatus::Installed || outcome.status == InstallStatus::UnpackFailed);
    check(outcome.package == run / "update.rar" && outcome.newProgram == run / "update");
    check(!fs::exists(download));
    // The package is kept only when it could not be unpacked, and then alone: nothing half-installed.
    check(fs::exists(run / "update.rar") == (outcome.status == InstallStatus::UnpackFailed));
    if (outcome.status == InstallStatus::UnpackFailed)
        check(outcome.installed == std::vector<fs::path>{run / "update.rar"});
    // What was left in the package is listed on one line each.
    for (const std::string& name : outcome.skipped)
        check(name.find_first_of(std::string("\0\r\n", 3)) == std::string::npos);

    // Everything in the run directory is a regular file the outcome names, or the kept package.
    std::set<fs::path> named(outcome.installed.begin(), outcome.installed.end());
    for (const fs::path& file : outcome.installed)
        check(file.parent_path() == run);
    for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        check(fs::is_regular_file(status));
        check(named.count(entry.path()) == 1);
        check(entry.path().filename().string().rfind(".langque-unpack-", 0) != 0);
    }
    for (const fs::path& file : named)
        check(fs::is_regular_file(fs::symlink_status(file)));

    // Nothing beside the run directory changed.
    std::size_t besides = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        ++besides;
        check(entry.path() == run || entry.path() == root / "outside");
    }
    check(besides == 2);
    std::size_t outside = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "outside")) {
        ++outside;
        check(entry.path().filename() == "kept" && fs::file_size(entry.path()) == 4);
    }
    check(outside == 1);

    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(run))
        fs::remove(entry.path(), ignored);
    return 0;
}
