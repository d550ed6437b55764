#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// How a whole-file write treats what is already at the target.
struct FileWriteOptions {
    // In a directory others can write (the temporary directory) a link at the target is replaced,
    // never followed, and a new file is private to its owner. Elsewhere (the user's own files) a
    // link is kept and the file it names is written.
    bool sharedDirectory = false;
    // The mode the file gets; unset keeps an existing file's mode, or gives a new one the umask's.
    std::optional<mode_t> mode;
    // Only a new file: when anything, a link included, is at the target already the write fails
    // with EEXIST and leaves it alone, even one that appears while the file is written.
    bool exclusive = false;
};

// The outcome of a write: the system's error number (0 on success) and what failed, in UTF-8.
struct FileWriteResult {
    int error = 0;
    std::string reason;
    bool notRegularFile = false; // the target is a device, a pipe or a socket (error is EINVAL then)
    explicit operator bool() const { return error == 0; }
};

// Why a write failed, as the user reads it (GBK, Chinese).
std::string fileWriteFailureText(const FileWriteResult& result);

// Writes bytes as the whole content of target, or nothing at all: a new file under a unique name
// beside the target is written, flushed to the disk and renamed over it, so a reader sees the old
// file or the new one, and a failed write (full disk, no permission, a directory in the way)
// leaves the old file as it was. The target's permissions and, where allowed, its owner are kept.
// Only a regular file is ever replaced.
FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                               const FileWriteOptions& options = {});

// Writes every byte to the open descriptor, going on after interruptions; false on an error.
bool WriteAllBytes(int fd, std::string_view bytes);
