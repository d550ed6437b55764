/*
 * Reads the start of a regular file, refusing other kinds both by path before opening and by
 * descriptor after. Bytes go into a buffer the limit's size, and one extra read tells whether the
 * file goes on beyond it.
 */
#include "platform/FileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileReadResult failure(int error, const std::filesystem::path& file, const char* what = nullptr)
{
    FileReadResult result;
    result.error = error;
    // The path, then the given text, or the errno's message when none is given.
    result.reason = file.string() + ": " + (what != nullptr ? what : std::strerror(error));
    return result;
}

// Reads into buffer until it is full or the file ends; the count read, or -1 on an error.
ssize_t readUpTo(int fd, char* buffer, std::size_t size)
{
    std::size_t used = 0;
    while (used < size) {
        const ssize_t got = ::read(fd, buffer + used, size - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(used);
}

} // namespace

FileReadResult ReadRegularFile(const std::filesystem::path& file, std::size_t limit)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return failure(errno, file);
    if (S_ISDIR(info.st_mode))
        return failure(EISDIR, file);
    if (!S_ISREG(info.st_mode))
        return failure(EINVAL, file, "not a regular file");
    // Non-blocking, so that a pipe put in the file's place after the look above does not hold the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure(errno, file);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(EINVAL, file, "not a regular file");
    }
    FileReadResult result;
    std::string bytes(limit, '\0');
    const ssize_t used = readUpTo(fd, bytes.data(), bytes.size());
    char more = 0;
    // Only a full buffer needs the probe: with limit 4 and a 6-byte file, used is 4, one more byte
    // is read and cut becomes true.
    const ssize_t beyond = used == static_cast<ssize_t>(limit) ? readUpTo(fd, &more, 1) : 0;
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (used < 0 || beyond < 0)
        return failure(error, file);
    bytes.resize(static_cast<std::size_t>(used));
    result.bytes = std::move(bytes);
    result.cut = beyond > 0;
    return result;
}
