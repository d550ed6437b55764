/*
 * Builds stored (uncompressed) RAR 4 and RAR 5 archives in memory as byte strings, one header
 * followed by its data for each entry. Fields are laid out with two encoders: fixed-width
 * little-endian integers, and RAR 5's variable-length integers. Each header is sealed with a
 * CRC-32 computed here, and rarArchive chooses the format by its number.
 */
#include "RarWriter.h"

#include <array>
#include <cstdint>

namespace {

// Table-driven, reflected CRC-32. The table is built once, on the first call. The register starts
// at all ones and is inverted at the end, so an empty string gives 0.
std::uint32_t crc32(const std::string& bytes)
{
    static const auto table = [] {
        std::uint32_t t[256];
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return std::to_array(t);
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends the low `bytes` bytes of value, least significant first, and drops higher bits: le(out,
// 0x1234, 2) appends 0x34 then 0x12.
void le(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes 7 bits per byte, low group first, with the high bit set on every byte but the last. Zero
// still writes one byte. For example, 300 gives 0xAC then 0x02.
void vint(std::string& out, std::uint64_t value)
{
    do {
        unsigned char byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        out += static_cast<char>(byte);
    } while (value != 0);
}

constexpr std::uint32_t dosTime = (45u << 25) | (6u << 21) | (1u << 16) | (12u << 11); // 2025-06-01 12:00

// RAR 4 block: the CRC (low 16 bits of CRC-32 over the rest of the header) in front.
std::string rar4Block(const std::string& rest)
{
    std::string block;
    // The CRC covers everything after it, from the block type byte on.
    le(block, crc32(rest) & 0xFFFF, 2);
    return block + rest;
}

// RAR 5 header: CRC-32, size, then the header proper.
std::string rar5Header(const std::string& header)
{
    std::string sized;
    // The size counts only the header proper, while the CRC covers the size field as well.
    vint(sized, header.size());
    sized += header;
    std::string block;
    le(block, crc32(sized), 4);
    return block + sized;
}

} // namespace

std::string rar4Archive(const std::vector<RarEntry>& entries)
{
    // The length is given explicitly because the marker holds a NUL byte.
    std::string out("Rar!\x1a\x07\x00", 7);
    std::string main;
    main += '\x73';
    le(main, 0, 2);  // flags
    // The main block's own total length: 2 CRC + 1 type + 2 flags + 2 size + 2 + 4 = 13.
    le(main, 13, 2); // size
    le(main, 0, 2);
    le(main, 0, 4);
    out += rar4Block(main);
    for (const RarEntry& e : entries) {
        // Any kind other than File or Directory is written as a Unix symbolic link, with its data
        // as the link target.
        const bool unixHost = e.kind != RarEntry::Kind::File && e.kind != RarEntry::Kind::Directory;
        std::uint32_t flags = 0x8000;
        // 0x00E0 in the flags marks a directory.
        if (e.kind == RarEntry::Kind::Directory)
            flags |= 0x00E0;
        std::uint32_t attributes = 0x20; // archive
        if (e.kind == RarEntry::Kind::Directory)
            attributes = 0x10;
        if (unixHost)
            attributes = 0120777; // symbolic link mode
        // Directories carry no data, so the packed size and CRC come from an empty string.
        const std::string data = e.kind == RarEntry::Kind::Directory ? std::string() : e.data;
        std::string header;
        header += '\x74';
        le(header, flags, 2);
        // 32 fixed bytes plus the name: a 5-byte name gives a header size of 37.
        le(header, 2 + 1 + 2 + 2 + 4 + 4 + 1 + 4 + 4 + 1 + 1 + 2 + 4 + e.name.size(), 2);
        le(header, data.size(), 4);                        // packed size
        // statedSize lets a test claim an unpacked size that differs from the data. Only its low 4
        // bytes are written.
        le(header, e.statedSize.value_or(data.size()), 4); // unpacked size
        header += unixHost ? '\x03' : '\x02';              // host: Unix or Windows
        le(header, crc32(data), 4);
        le(header, dosTime, 4);
        header += '\x1d'; // version 2.9 to unpack
        header += '\x30'; // stored
        le(header, e.name.size(), 2);
        le(header, attributes, 4);
        header += e.name;
        // The data is stored as is, right after its header.
        out += rar4Block(header) + data;
    }
    // A fixed end block, written as raw bytes rather than through rar4Block.
    out += std::string("\xc4\x3d\x7b\x00\x40\x07\x00", 7);
    return out;
}

std::string rar5Archive(const std::vector<RarEntry>& entries)
{
    // An 8-byte signature with an inner NUL, hence the explicit length.
    std::string out("Rar!\x1a\x07\x01\x00", 8);
    std::string main;
    vint(main, 1); // main archive header
    vint(main, 0); // header flags
    vint(main, 0); // archive flags
    out += rar5Header(main);
    for (const RarEntry& e : entries) {
        const bool directory = e.kind == RarEntry::Kind::Directory;
        const bool link = e.kind != RarEntry::Kind::File && !directory;
        const std::string data = directory || link ? std::string() : e.data;
        std::string extra;
        // One redirection record: record type 5, redirection type, flags 0, then the target's
        // length and bytes. The whole record is prefixed with its own size in the extra area.
        if (link) {
            std::string record;
            vint(record, 5); // file system redirection
            switch (e.kind) {
            case RarEntry::Kind::Junction:
                vint(record, 3);
                break;
            case RarEntry::Kind::HardLink:
                vint(record, 4);
                break;
            case RarEntry::Kind::FileCopy:
                vint(record, 5);
                break;
            default:
                vint(record, 1); // Unix symbolic link
                break;
            }
            vint(record, 0);
            vint(record, e.data.size());
            record += e.data;
            vint(extra, record.size());
            extra += record;
        }
        std::string header;
        vint(header, 2); // file header
        // 0x02 (data area follows) is always set. 0x01 is added when an extra area follows, and
        // its size comes next.
        vint(header, 0x02 | (extra.empty() ? 0 : 0x01));
        if (!extra.empty())
            vint(header, extra.size());
        vint(header, data.size());
        // 0x01 marks a directory, 0x02 says a time field follows, and 0x04 says a CRC follows. A
        // directory therefore gets no CRC, matching the check below.
        vint(header, (directory ? 0x01 : 0) | 0x02 | (directory ? 0 : 0x04));
        vint(header, e.statedSize.value_or(data.size()));
        // 0x10 marks a directory and 0x20 the archive bit, as in the RAR 4 attributes.
        vint(header, directory ? 0x10 : 0x20);
        le(header, 1748779200, 4); // mtime
        if (!directory)
            le(header, crc32(data), 4);
        vint(header, 0);                                         // stored, version 0
        // Only Symlink is marked as Unix. Junctions, hard links and file copies keep the Windows
        // host.
        vint(header, e.kind == RarEntry::Kind::Symlink ? 1 : 0); // host: Windows, or Unix for a symbolic link
        vint(header, e.name.size());
        header += e.name;
        header += extra;
        out += rar5Header(header) + data;
    }
    std::string end;
    // End-of-archive header: type 5 with empty header flags and end flags.
    vint(end, 5);
    vint(end, 0);
    vint(end, 0);
    out += rar5Header(end);
    return out;
}

std::string rarArchive(int version, const std::vector<RarEntry>& entries)
{
    // Any version other than 5 gives RAR 4.
    return version == 5 ? rar5Archive(entries) : rar4Archive(entries);
}
