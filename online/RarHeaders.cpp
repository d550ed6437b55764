/*
 * Reads the file headers of a RAR 4 or RAR 5 archive straight from its bytes with pread, so that
 * counts, sizes and stored data can be checked before anything is unpacked. ReadRarHeaders picks
 * the format by signature and hands off to readRar4 or readRar5. Each walks the archive block by
 * block: readAt fetches a header, a HeaderReader decodes its fields and turns any overrun into a
 * failed state, and after steps to the next block while refusing data that reaches past the file.
 * Any malformed or unsupported block turns the whole result into nullopt. FileRangeCrc32 then lets
 * a stored entry's data range be checked against its header CRC.
 */
#include "online/RarHeaders.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace {

// Blocks that are not files (comments, service data, ends) a legitimate archive has a few of each file at most.
std::size_t mostBlocks(std::size_t mostEntries)
{
    // Caps the number of blocks walked, so a long chain of non-file blocks also ends the walk. For
    // mostEntries 10000 the walk fails once the block count passes 40016.
    return mostEntries * 4 + 16;
}

// No RAR 5 header is larger; a RAR 4 header's size field cannot say more than 65535.
constexpr std::uint64_t kMostHeaderBytes = std::uint64_t{2} << 20;

// The explicit lengths keep the embedded zero bytes, which a plain literal would cut off at.
constexpr std::string_view kRar4Signature{"Rar!\x1a\x07\x00", 7};
constexpr std::string_view kRar5Signature{"Rar!\x1a\x07\x01\x00", 8};

// Exactly size bytes from offset, or nothing.
std::optional<std::string> readAt(int fd, std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    // Written as size > fileSize - offset rather than offset + size > fileSize, so a huge size
    // cannot wrap around. With offset 90 and size 20 in a 100-byte file, the read is refused.
    if (offset > fileSize || size > fileSize - offset)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t used = 0;
    while (used < bytes.size()) {
        // pread may return fewer bytes than asked, so the loop continues from offset + used. An
        // interrupted call is retried, while an error or end of file (0) fails the whole read.
        const ssize_t got = ::pread(fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(offset + used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        used += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Reads the little-endian and variable-length fields of one header, refusing to go past its end.
class HeaderReader {
public:
    // Holds a view, not a copy, so the string the bytes come from must outlive the reader. Once
    // ok_ turns false, every later read returns 0 or empty, so callers check ok() once after a run
    // of fields.
    explicit HeaderReader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return at_; }
    void seek(std::size_t at)
    {
        if (at <= bytes_.size())
            at_ = at;
        else
            ok_ = false;
    }

    // Assembles width bytes least significant first: bytes 0x34 0x12 with width 2 give 0x1234. The
    // length test subtracts at_ from the size, which cannot underflow because seek never moves at_
    // past the end.
    std::uint64_t little(int width)
    {
        if (!ok_ || bytes_.size() - at_ < static_cast<std::size_t>(width)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)])} << (8 * i);
        at_ += static_cast<std::size_t>(width);
        return value;
    }

    // RAR 5's variable-length integer: seven bits a byte, low bits first, at most ten bytes.
    std::uint64_t vint()
    {
        std::uint64_t value = 0;
        // Ten bytes of seven bits cover 70 bits, but at shift 63 only one bit still fits in 64, so
        // a tenth byte with any of bits 1 to 6 set fails. Running out of bytes, or a tenth byte
        // that still has its high bit set, also fails. Example: 0x80 0x01 decodes to 128.
        for (int shift = 0; ok_ && shift < 70; shift += 7) {
            if (at_ >= bytes_.size())
                break;
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            if (shift == 63 && (byte & 0x7E) != 0)
                break;
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        ok_ = false;
        return 0;
    }

    std::string text(std::uint64_t size)
    {
        // The size is compared before it is narrowed, so a 64-bit length larger than the remaining
        // header fails instead of being truncated.
        if (!ok_ || bytes_.size() - at_ < size) {
            ok_ = false;
            return {};
        }
        std::string value(bytes_.substr(at_, static_cast<std::size_t>(size)));
        at_ += static_cast<std::size_t>(size);
        return value;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The next block's start, when the data of this one lies within the file.
std::optional<std::uint64_t> after(std::uint64_t start, std::uint64_t headerSize, std::uint64_t dataSize,
                                   std::uint64_t fileSize)
{
    // Written as subtractions so nothing wraps. Header 30 and data 100 starting at 20 in a
    // 150-byte file pass (100 is not more than 150 - 20 - 30) and yield 150, which ends the walk;
    // one more data byte is refused.
    if (headerSize > fileSize - start || dataSize > fileSize - start - headerSize)
        return std::nullopt;
    return start + headerSize + dataSize;
}

std::optional<std::vector<RarFileHeader>> readRar4(int fd, std::uint64_t fileSize, std::size_t mostEntries)
{
    enum : unsigned { kMain = 0x73, kFile = 0x74, kNewSub = 0x7A, kEnd = 0x7B };
    std::vector<RarFileHeader> files;
    std::uint64_t at = kRar4Signature.size();
    // The walk stops at the end of the file, at an end block, or once one file header past
    // mostEntries has been collected. That lets the caller see a count above the limit without
    // reading the rest.
    for (std::size_t blocks = 0; at < fileSize && files.size() <= mostEntries; ++blocks) {
        if (blocks > mostBlocks(mostEntries))
            return std::nullopt;
        // The first seven bytes of every RAR 4 block hold a CRC (skipped by seeking to 2), then
        // the type, the flags and the full header size. The size must cover those seven bytes
        // before the whole header is read.
        const auto base = readAt(fd, at, 7, fileSize);
        if (!base)
            return std::nullopt;
        HeaderReader fields(*base);
        fields.seek(2);
        const auto type = static_cast<unsigned>(fields.little(1));
        const auto flags = static_cast<unsigned>(fields.little(2));
        const std::uint64_t headerSize = fields.little(2);
        if (headerSize < 7)
            return std::nullopt;
        const auto header = readAt(fd, at, headerSize, fileSize);
        if (!header)
            return std::nullopt;
        HeaderReader read(*header);
        read.seek(7);
        // A long block says how much data follows its header; a file's or a sub-block's says it in
        // two halves when it is large.
        std::uint64_t dataSize = (flags & 0x8000) != 0 ? read.little(4) : 0;
        if (type == kMain) {
            if ((flags & 0x0001) != 0 || (flags & 0x0080) != 0) // a volume of a set; encrypted headers
                return std::nullopt;
        } else if (type == kFile || type == kNewSub) {
            RarFileHeader file;
            // Fields are read in their fixed order even when unused, because each read advances
            // the position. On a short header they all return 0, and the ok() test below rejects
            // it.
            std::uint64_t unpacked = read.little(4);
            read.little(1); // the system it was packed on
            const std::uint64_t crc = read.little(4);
            read.little(4); // time
            read.little(1); // version needed
            const auto method = static_cast<unsigned>(read.little(1));
            const std::uint64_t nameSize = read.little(2);
            const std::uint64_t attributes = read.little(4);
            // With flag 0x0100, the high 32 bits of both sizes follow: a low half of 0x10 and a
            // high half of 1 give 0x100000010.
            if ((flags & 0x0100) != 0) {
                dataSize |= read.little(4) << 32;
                unpacked |= read.little(4) << 32;
            }
            file.name = read.text(nameSize);
            // A file or sub-block without the long-block flag gives no data size, so it is refused
            // rather than read as empty.
            if (!read.ok() || (flags & 0x8000) == 0)
                return std::nullopt;
            if ((flags & 0x0003) != 0) // continued from or into another volume
                return std::nullopt;
            file.name = file.name.substr(0, file.name.find('\0')); // the Unicode form follows a NUL
            file.unpackedSize = unpacked;
            file.packedSize = dataSize;
            file.dataOffset = at + headerSize;
            file.crc32 = static_cast<std::uint32_t>(crc);
            file.stored = method == 0x30;
            // The entry counts as a directory only when all three bits of 0x00E0 are set.
            file.directory = (flags & 0x00E0) == 0x00E0;
            file.encrypted = (flags & 0x0004) != 0;
            file.redirection = (attributes & 0xF000) == 0xA000; // a link packed on Unix
            // Sub-blocks go through the same parsing so that their data is skipped correctly, but
            // only kFile headers are kept.
            if (type == kFile)
                files.push_back(std::move(file));
        } else if (type == kEnd) {
            break;
        }
        // Blocks of any other type are stepped over by their header size, plus their data when the
        // long-block flag gave a size.
        const auto next = after(at, headerSize, dataSize, fileSize);
        if (!next)
            return std::nullopt;
        at = *next;
    }
    return files;
}

std::optional<std::vector<RarFileHeader>> readRar5(int fd, std::uint64_t fileSize, std::size_t mostEntries)
{
    enum : std::uint64_t { kMain = 1, kFile = 2, kEncryption = 4, kEnd = 5 };
    enum : std::uint64_t { kFileEncryption = 1, kRedirection = 5 };
    std::vector<RarFileHeader> files;
    std::uint64_t at = kRar5Signature.size();
    for (std::size_t blocks = 0; at < fileSize && files.size() <= mostEntries; ++blocks) {
        if (blocks > mostBlocks(mostEntries))
            return std::nullopt;
        // The CRC-32 of the header, then its size as a variable-length integer of at most three bytes.
        const auto lead = readAt(fd, at, std::min<std::uint64_t>(7, fileSize - at), fileSize);
        if (!lead)
            return std::nullopt;
        HeaderReader sizeField(*lead);
        sizeField.seek(4);
        // Because lead holds at most seven bytes, at most three size bytes follow the four CRC
        // bytes, and a longer integer runs out and fails. A byte 0x25 after the CRC gives a
        // 37-byte header starting at at + 5.
        const std::uint64_t headerSize = sizeField.vint();
        // A zero size cannot even hold the type, and kMostHeaderBytes caps what readAt will
        // allocate on the strength of one field.
        if (!sizeField.ok() || headerSize == 0 || headerSize > kMostHeaderBytes)
            return std::nullopt;
        const std::uint64_t headerStart = at + sizeField.position();
        const auto header = readAt(fd, headerStart, headerSize, fileSize);
        if (!header)
            return std::nullopt;
        HeaderReader read(*header);
        const std::uint64_t type = read.vint();
        const std::uint64_t flags = read.vint();
        // Flag 0x01 announces an extra area and flag 0x02 a data area. extraSize must not exceed
        // headerSize, because the extra area is found by subtracting it from the header's end.
        const std::uint64_t extraSize = (flags & 0x01) != 0 ? read.vint() : 0;
        const std::uint64_t dataSize = (flags & 0x02) != 0 ? read.vint() : 0;
        if (!read.ok() || extraSize > headerSize)
            return std::nullopt;
        if (type == kMain) {
            if ((read.vint() & 0x0001) != 0) // a volume of a set
                return std::nullopt;
        } else if (type == kEncryption) {
            // Encrypted headers cannot be read, so the whole archive is refused.
            return std::nullopt;
        } else if (type == kFile) {
            if ((flags & 0x18) != 0) // continued from or into another volume
                return std::nullopt;
            RarFileHeader file;
            // File fields follow in a fixed order. The time (0x02) and the CRC (0x04) are present
            // only when their flag is set, so skipping the wrong one would shift every later
            // field.
            const std::uint64_t fileFlags = read.vint();
            file.unpackedSize = read.vint();
            read.vint(); // attributes
            if ((fileFlags & 0x02) != 0)
                read.little(4); // time
            if ((fileFlags & 0x04) != 0)
                file.crc32 = static_cast<std::uint32_t>(read.little(4));
            const std::uint64_t compression = read.vint();
            read.vint(); // the system it was packed on
            file.name = read.text(read.vint());
            file.directory = (fileFlags & 0x01) != 0;
            // Flag 0x08 marks an unknown unpacked size; unpackedSize is then not to be relied on.
            file.sizeKnown = (fileFlags & 0x08) == 0;
            // Bits 7 to 9 of the compression information hold the method, and 0 means stored.
            file.stored = ((compression >> 7) & 0x07) == 0;
            file.packedSize = dataSize;
            file.dataOffset = headerStart + headerSize;
            // The extra area ends the header: records of a size, a type and their data.
            read.seek(static_cast<std::size_t>(headerSize - extraSize));
            // Each record's size counts from just after its size field. A size of zero or one
            // reaching past the header fails; otherwise the reader jumps to recordStart +
            // recordSize whatever the record holds. An encryption or redirection record anywhere
            // sets its flag.
            while (read.ok() && read.position() < headerSize) {
                const std::uint64_t recordSize = read.vint();
                const std::size_t recordStart = read.position();
                if (!read.ok() || recordSize == 0 || recordSize > headerSize - recordStart)
                    return std::nullopt;
                const std::uint64_t recordType = read.vint();
                file.encrypted = file.encrypted || recordType == kFileEncryption;
                file.redirection = file.redirection || recordType == kRedirection;
                read.seek(recordStart + static_cast<std::size_t>(recordSize));
            }
            if (!read.ok())
                return std::nullopt;
            // Unlike RAR 4, every file header here is kept. Headers of other types are not parsed,
            // only stepped over by their data size.
            files.push_back(std::move(file));
        } else if (type == kEnd) {
            break;
        }
        const auto next = after(headerStart, headerSize, dataSize, fileSize);
        if (!next)
            return std::nullopt;
        at = *next;
    }
    return files;
}

} // namespace

std::optional<std::vector<RarFileHeader>> ReadRarHeaders(int fd, std::uint64_t fileSize, std::size_t mostEntries)
{
    // At most eight bytes are read, so a file shorter than a signature still gets an answer.
    // rfind(signature, 0) == 0 is a prefix test, and it fails for such short files.
    const auto signature = readAt(fd, 0, std::min<std::uint64_t>(8, fileSize), fileSize);
    if (!signature)
        return std::nullopt;
    if (signature->rfind(kRar5Signature, 0) == 0)
        return readRar5(fd, fileSize, mostEntries);
    if (signature->rfind(kRar4Signature, 0) == 0)
        return readRar4(fd, fileSize, mostEntries);
    return std::nullopt;
}

std::optional<std::uint32_t> FileRangeCrc32(int fd, std::uint64_t offset, std::uint64_t length)
{
    // crc32(0, Z_NULL, 0) gives zlib's starting value, so a zero length returns 0, the CRC of no
    // bytes. The range is fed to zlib in order in chunks of up to 64 KiB. A short read continues
    // from where it stopped, and end of file or an error yields nullopt.
    uLong crc = crc32(0L, Z_NULL, 0);
    char buffer[64 * 1024];
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof buffer));
        const ssize_t got = ::pread(fd, buffer, want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return static_cast<std::uint32_t>(crc);
}
