#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One file header of a RAR archive, as read from the archive's own bytes: what the archive library
// does not tell (the checksum of a stored entry, where its data lies, whether it is a redirection)
// and what must be known before anything is unpacked (how many entries, how large).
struct RarFileHeader {
    std::string name;               // as stored (RAR 5: UTF-8; RAR 4: its plain name field)
    std::uint64_t unpackedSize = 0; // meaningful when sizeKnown
    bool sizeKnown = true;
    std::uint64_t dataOffset = 0; // where the entry's packed data begins in the archive
    std::uint64_t packedSize = 0;
    std::optional<std::uint32_t> crc32; // CRC-32 of the unpacked data, when the header carries one
    bool stored = false;                // kept uncompressed: the packed data is the file itself
    bool directory = false;
    bool redirection = false; // a link, junction, hard link or file copy: no data of its own
    bool encrypted = false;
};

// The file headers of the RAR 4 or RAR 5 archive in the open file fd of fileSize bytes, in order, read
// no further than mostEntries + 1 file headers. nullopt when the bytes are not a single-volume RAR
// archive whose headers can all be read: another format, a header cut short or out of bounds, data
// reaching past the end, encrypted headers, a volume of a set.
std::optional<std::vector<RarFileHeader>> ReadRarHeaders(int fd, std::uint64_t fileSize, std::size_t mostEntries);

// The CRC-32 (as RAR, zip and gzip use it) of length bytes from offset in the open file fd; nullopt
// when they cannot all be read.
std::optional<std::uint32_t> FileRangeCrc32(int fd, std::uint64_t offset, std::uint64_t length);
