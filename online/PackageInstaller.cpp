/*
 * Checks, moves and unpacks a downloaded update package. InstallPackage verifies the announced
 * SHA-256 when one is given and renames the download into the update directory. For a .rar it
 * calls ExtractPackage, then adds execute bits to the new program. ExtractPackage first scans the
 * raw RAR headers for entry count, unpacked size and stored-data checksums. It then unpacks each
 * regular entry, by base name, into a locked temporary, and renames them all only after every one
 * is written; shouldDeleteOldVersion then decides whether the old program may go.
 */
#include "online/PackageInstaller.h"

#include "online/Logging.h"
#include "online/RarHeaders.h"
#include "platform/AsciiText.h"
#include "platform/FileWriter.h"
#include "platform/TextCodec.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fs = std::filesystem;

namespace {

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

struct EvpDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Owns one descriptor and closes it on destruction; close() gives the descriptor up first, so the
// destructor never closes it twice, and reports whether closing succeeded.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// An archive entry's name reduced to what follows its last separator; Windows archives use "\".
std::string entryBaseName(const char* path)
{
    std::string name = path != nullptr ? path : "";
    const size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    // Example: "pkg\bin\app" gives "app", while "a/.." gives an empty name, which callers treat as
    // no name.
    if (name == "." || name == "..")
        return {};
    return name;
}

bool controlCharacter(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// A name a file may take: UTF-8 without control characters (C0, DEL, C1), which would end a line of a
// listing or a log, or stand for nothing on the screen.
bool usableName(std::string_view name)
{
    // A name that is not valid UTF-8 fails the conversion and is refused.
    if (!convert(name, Encoding::Utf8, Encoding::Utf16Le, Unmappable::Fail))
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (controlCharacter(byte))
            return false;
        // C1 controls U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F; valid UTF-8
        // already keeps the second byte at 0x80 or above.
        if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return false;
    }
    return true;
}

// How a skipped entry's name is shown: UTF-8, whatever it held, one line.
std::string shownName(std::string_view name)
{
    // Invalid sequences are replaced, and a failed conversion shows as "?"; C0 controls and DEL
    // then become "?".
    std::string shown = convert(name, Encoding::Utf8, Encoding::Utf8, Unmappable::Replace).value_or("?");
    for (char& c : shown) {
        if (controlCharacter(static_cast<unsigned char>(c)))
            c = '?';
    }
    return shown;
}

// An entry's name as UTF-8 whatever the locale; the raw name when the library cannot convert it.
std::string entryName(archive_entry* entry)
{
    // The UTF-8 form is null when the library cannot convert the name.
    if (const char* name = archive_entry_pathname_utf8(entry))
        return name;
    const char* raw = archive_entry_pathname(entry);
    return raw != nullptr ? raw : "";
}

// Why a package must not be unpacked, looking at its headers and its stored data; empty when it may be.
std::string packageProblem(const fs::path& archivePath)
{
    // fstat runs on the opened descriptor, so it checks the very file that is read below;
    // directories, devices and pipes are refused.
    FileDescriptor fd(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return "the package cannot be read";
    const auto headers = ReadRarHeaders(fd.get(), static_cast<std::uint64_t>(status.st_size), kMostPackageEntries);
    if (!headers)
        return "not a RAR archive whose headers can all be read";
    if (headers->size() > kMostPackageEntries)
        return "more than " + std::to_string(kMostPackageEntries) + " entries";
    std::uint64_t total = 0;
    for (const RarFileHeader& file : *headers) {
        if (file.directory || file.redirection || !file.sizeKnown)
            continue;
        // Comparing against the room left keeps the sum from wrapping: with a limit of 100 and 90
        // counted, a 20-byte entry is refused because 20 > 10. Entries of unknown size are not
        // counted here; extractEntry caps the bytes actually written.
        if (file.unpackedSize > kMostPackageBytes - total)
            return "more than " + std::to_string(kMostPackageBytes) + " bytes once unpacked";
        total += file.unpackedSize;
    }
    // Only stored, unencrypted entries that carry a CRC are checked here: their packed size must
    // equal the unpacked size, and the CRC-32 of their byte range in the file must match.
    for (const RarFileHeader& file : *headers) {
        // A stored entry is its own data: the archive library hands it out unchecked.
        if (!file.directory && !file.redirection && file.stored && !file.encrypted && file.crc32) {
            if (!file.sizeKnown || file.packedSize != file.unpackedSize
                || FileRangeCrc32(fd.get(), file.dataOffset, file.packedSize) != file.crc32)
                return "the data of " + shownName(file.name) + " does not match its checksum";
        }
    }
    return {};
}

// A written temporary and the name it takes once every entry has been written.
struct Pending {
    fs::path temporary;
    fs::path target;
};

// Removes the temporaries only; targets already in place, and unlink failures, are left as they
// are.
void discard(const std::vector<Pending>& pending)
{
    for (const Pending& file : pending)
        ::unlink(file.temporary.c_str());
}

// The entry's data into a fresh, locked file beside the target; false when the data is broken, is not
// the size the entry announced, or would take the package past its size limit.
bool extractEntry(archive* a, archive_entry* entry, const fs::path& destination, std::uint64_t& total,
                  std::vector<Pending>& pending, const fs::path& target)
{
    std::string pattern = (destination / ".langque-unpack-XXXXXX").string();
    FileDescriptor fd(CreateLockedTemporary(pattern));
    if (fd.get() < 0)
        return false;
    // Recorded at once, so a failure below still leaves the temporary to the caller's discard.
    pending.push_back({pattern, target});
    // A negative announced size counts as 0; the caller has already skipped entries with no size
    // set.
    const auto announced = static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)));
    std::uint64_t written = 0;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            return false;
        const auto got = static_cast<std::uint64_t>(n);
        written += got;
        total += got;
        // Checked per block: with 1000 bytes announced and blocks of 800 and 400, the second block
        // fails before it is written. total runs across all entries of the package.
        if (written > announced || total > kMostPackageBytes
            || !WriteAllBytes(fd.get(), std::string_view(buffer, static_cast<size_t>(n))))
            return false;
    }
    // Data shorter than announced fails too; fsync puts the bytes on disk before the rename makes
    // them the target.
    return written == announced && ::fchmod(fd.get(), 0644) == 0 && ::fsync(fd.get()) == 0;
}

// Exactly 64 hex digits, in either case; anything else counts as no checksum, and the check at
// install is skipped.
bool isSha256Text(const std::string& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

// GBK text for a failed install; Installed gives an empty text. An unpack failure names the
// package so the user can unpack it by hand.
std::string installErrorText(const InstallOutcome& outcome)
{
    switch (outcome.status) {
    case InstallStatus::ChecksumFailed:
        return gbk("更新包校验失败!");
    case InstallStatus::MoveFailed:
        return gbk("不能打开本地的文件!");
    case InstallStatus::UnpackFailed:
        return gbk("更新包解压失败，请手动解压：") + gbk(outcome.package.string());
    case InstallStatus::Installed:
        break;
    }
    return {};
}

std::string packageBaseName(const std::string& packageFileName)
{
    // In UTF-8, unlike GBK, no byte of a character can be taken for a "\\".
    std::string name = entryBaseName(utf8(packageFileName).c_str());
    // Control bytes become "_", and an empty name falls back to "temp.rar": "dir\pkg.rar" gives
    // "pkg.rar", and ".." gives "temp.rar".
    for (char& c : name) {
        if (controlCharacter(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name.empty() ? std::string("temp.rar") : name;
}

// Empty when nothing was skipped; otherwise a heading, then one GBK name on each CRLF-separated
// line.
std::string skippedEntriesText(const InstallOutcome& outcome)
{
    if (outcome.skipped.empty())
        return {};
    std::string text = gbk("更新包中的以下条目不是普通文件或名称无效，未解压：");
    for (const std::string& name : outcome.skipped)
        text += "\r\n" + gbk(name);
    return text;
}

// "app.rar" gives "app" beside it, and "app.exe" gives the package itself. Anything else, or a
// bare ".rar", gives an empty path. The match is case-sensitive, and a name without a dot is
// compared whole.
fs::path newProgramFor(const fs::path& package)
{
    const std::string name = package.filename().string();
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    if (extension == "rar" && dot > 0)
        return package.parent_path() / name.substr(0, dot);
    if (extension == "exe")
        return package;
    return {};
}

// Lowercase hex of the file's SHA-256, read in 64 KiB blocks. It is empty when the file or digest
// cannot be set up or a read fails, and an empty text never equals a 64-digit expectation.
std::string fileSha256(const fs::path& file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const std::unique_ptr<EVP_MD_CTX, EvpDeleter> context(EVP_MD_CTX_new());
    if (fd.get() < 0 || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // An interrupted read is retried rather than taken as a failure.
            if (errno == EINTR)
                continue;
            return {};
        }
        EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return lowerHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

Extraction ExtractPackage(const fs::path& archivePath, const fs::path& destination)
{
    Extraction result;
    result.problem = packageProblem(archivePath);
    if (!result.problem.empty())
        return result;
    // Reached only when the header scan found nothing wrong; complete stays false on every early
    // return.
    const std::unique_ptr<archive, ArchiveDeleter> a(archive_read_new());
    if (!a)
        return result;
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    // Only the RAR and RAR5 formats are enabled, the same family the header scan reads.
    if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
        result.problem = "the archive cannot be opened";
        return result;
    }
    // Leftover temporaries of an earlier run are cleared before new ones are made in the same
    // directory.
    RemoveStaleTemporaries(destination, ".langque-unpack-");
    // An entry with the package's own name would replace the archive being read, so it is passed
    // over.
    const std::string ownName = archivePath.filename().string();
    std::vector<Pending> pending;
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings are tolerated; any other failure drops every temporary written so far.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            result.problem = archive_error_string(a.get()) != nullptr ? archive_error_string(a.get()) : "broken";
            discard(pending);
            return result;
        }
        // Directories are skipped silently, since every entry is flattened to its base name in the
        // destination.
        if (archive_entry_filetype(entry) == AE_IFDIR)
            continue;
        const std::string name = entryBaseName(entryName(entry).c_str());
        if (name.empty() || name == ownName)
            continue;
        // A junction or a copy of another entry comes as a regular file without a size of its own:
        // unpacked, it would empty the file of its name.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr
            || archive_entry_symlink(entry) != nullptr || archive_entry_size_is_set(entry) == 0 || !usableName(name)) {
            result.skipped.push_back(shownName(name));
            continue;
        }
        if (!extractEntry(a.get(), entry, destination, total, pending, destination / name)) {
            result.problem = "the data of " + name + " is broken or not of its announced size";
            discard(pending);
            return result;
        }
    }
    // Everything is on the disk: only now does any of it take its place, the later of two entries of
    // one name last.
    for (size_t i = 0; i < pending.size(); ++i) {
        // A rename within one directory replaces the target in one step. On failure, entries
        // already renamed stay, and only the remaining temporaries are removed.
        if (::rename(pending[i].temporary.c_str(), pending[i].target.c_str()) != 0) {
            result.problem = pending[i].target.string() + ": " + std::strerror(errno);
            discard({pending.begin() + static_cast<std::ptrdiff_t>(i), pending.end()});
            return result;
        }
        // Two entries of one name are renamed in turn but listed once.
        if (std::find(result.installed.begin(), result.installed.end(), pending[i].target) == result.installed.end())
            result.installed.push_back(pending[i].target);
    }
    result.complete = true;
    return result;
}

InstallOutcome InstallPackage(const fs::path& download, const fs::path& updateDirectory,
                              const std::string& packageFileName, const std::string& expectedSha256)
{
    InstallOutcome outcome;
    outcome.package = updateDirectory / packageBaseName(packageFileName);
    // The checksum is checked only when the expected text is 64 hex digits; a mismatch deletes the
    // download.
    if (isSha256Text(expectedSha256) && fileSha256(download) != lowerAscii(expectedSha256)) {
        std::error_code ignored;
        fs::remove(download, ignored);
        qCDebug(lcOnline).noquote() << "update package refused: its SHA-256 differs from the announced one";
        outcome.status = InstallStatus::ChecksumFailed;
        return outcome;
    }
    // rename fails across filesystems, so the download must already lie on the update directory's
    // filesystem; on failure it stays where it was.
    if (::rename(download.c_str(), outcome.package.c_str()) != 0) {
        const int error = errno;
        qCDebug(lcOnline).noquote() << "update package not moved to" << outcome.package.c_str() << std::strerror(error);
        outcome.status = InstallStatus::MoveFailed;
        return outcome;
    }
    // Listed before unpacking, so an unpack failure still reports the package as placed.
    outcome.installed.push_back(outcome.package);
    outcome.newProgram = newProgramFor(outcome.package);
    const std::string name = outcome.package.filename().string();
    // Only a lowercase ".rar" ending is unpacked, and into the update directory itself.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rar") == 0) {
        Extraction extraction = ExtractPackage(outcome.package, updateDirectory);
        outcome.skipped = std::move(extraction.skipped);
        outcome.problem = std::move(extraction.problem);
        if (!extraction.complete) {
            qCDebug(lcOnline).noquote() << "update package not unpacked:" << outcome.problem.c_str();
            outcome.status = InstallStatus::UnpackFailed;
            return outcome;
        }
        outcome.installed.insert(outcome.installed.end(), extraction.installed.begin(), extraction.installed.end());
        std::error_code ignored;
        // Once unpacked, the archive is removed and dropped from the list, while newProgram keeps
        // its name without extension.
        fs::remove(outcome.package, ignored);
        std::erase(outcome.installed, outcome.package);
    }
    if (!outcome.newProgram.empty()) {
        std::error_code ignored;
        // Execute bits are added, not set. nofollow acts on a link itself, and errors are ignored.
        fs::permissions(outcome.newProgram, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add | fs::perm_options::nofollow, ignored);
    }
    return outcome;
}

bool shouldDeleteOldVersion(const fs::path& oldProgram, const InstallOutcome& outcome)
{
    // With no old program there is nothing to delete.
    if (oldProgram.empty())
        return false;
    // Paths are compared absolute and lexically normalised, without resolving links: with /run as
    // the current directory, ./app and /run/app match. An empty new program never matches.
    const fs::path old = fs::absolute(oldProgram).lexically_normal();
    if (fs::absolute(outcome.newProgram).lexically_normal() == old && !outcome.newProgram.empty())
        return false;
    for (const fs::path& file : outcome.installed) {
        if (fs::absolute(file).lexically_normal() == old)
            return false;
    }
    return true;
}
