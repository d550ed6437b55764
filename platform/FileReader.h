#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// What a read of a file from outside gave: its bytes, or why there are none.
struct FileReadResult {
    std::optional<std::string> bytes; // nullopt on failure
    bool cut = false;                 // the file holds more than the limit; bytes are its start
    int error = 0;                    // errno; EISDIR for a directory, EINVAL for other non-regular files
    std::string reason;               // what failed, in UTF-8; empty on success

    explicit operator bool() const { return bytes.has_value(); }
};

// Reads at most limit bytes from the start of a regular file (a link to one is followed). Opening and
// reading never wait: a named pipe, a device, a socket or a directory is refused before it is opened,
// and again after, for what was opened, so that nothing planted at the name can hang the reader or
// hand it endless bytes.
FileReadResult ReadRegularFile(const std::filesystem::path& file, std::size_t limit);
