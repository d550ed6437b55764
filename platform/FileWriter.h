#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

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
    // A link at the target is replaced by the file, never followed, as in a shared directory; the
    // rules for modes and owners stay those of the user's own files.
    bool replaceLink = false;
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
// Only a regular file is ever replaced. Temporary files that killed writes of the same target left
// behind are removed first (RemoveStaleTemporaries).
FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                               const FileWriteOptions& options = {});

// A whole file written as a stream, under the rules of WriteWholeFile: the bytes go to a new file
// under a unique name beside the target, and only commit() flushes it to the disk and renames it
// over the target. Until then, and for good when commit() is never reached (a failure, an
// interruption), the target stays as it was: the unfinished file is removed by abandon() and the
// destructor.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks the target and creates the new file; nothing is written to the target yet.
    FileWriteResult open(const std::filesystem::path& target, const FileWriteOptions& options = {});
    // The new file, open for reading and writing; -1 when none is open.
    int descriptor() const { return fd_; }
    // The file that commit() replaces (a link at the target followed where the options say so).
    const std::filesystem::path& file() const { return file_; }
    // The new file's own name while it is open.
    const std::string& temporaryPath() const { return written_; }
    FileWriteResult commit();
    void abandon();
    // Abandons the file and reports the error number as the failure of writing it.
    FileWriteResult fail(int error);

private:
    int fd_ = -1;
    std::string written_;
    std::filesystem::path file_;
    mode_t mode_ = 0;
    std::optional<std::pair<uid_t, gid_t>> owner_;
    bool exclusive_ = false;
};

// Writes every byte to the open descriptor, going on after interruptions; false on an error.
bool WriteAllBytes(int fd, std::string_view bytes);

// Creates a new file under a fresh name made from pattern, whose last six characters are "XXXXXX" and
// are replaced in it, and locks it for as long as it stays open: so RemoveStaleTemporaries can tell it
// from a leftover. The open descriptor, or -1 with errno set.
int CreateLockedTemporary(std::string& pattern);

// Whether name is prefix followed by the six characters that mkstemp and mkdtemp put for "XXXXXX".
bool IsTemporaryName(std::string_view name, std::string_view prefix);

// Removes the temporary files of writers that were killed before they finished: in directory, regular
// files of this user named prefix and six characters, not locked by a writer and unchanged for ten
// seconds. Whole-file writes do this for their own target at every write.
void RemoveStaleTemporaries(const std::filesystem::path& directory, std::string_view prefix);

// A new empty file at file, open for writing, for data that is streamed rather than written whole (a
// download). A regular file or a link already at the name is removed first, a link never followed;
// anything else there (a directory, a pipe) is left and the open fails. The descriptor, or -1 with
// errno set.
int OpenFreshFile(const std::filesystem::path& file, mode_t mode);
