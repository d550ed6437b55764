#pragma once

#include <cstddef>
#include <string_view>

// How the bytes of a text file are encoded, told the way the text import tells it.
struct DetectedEncoding {
    enum class Kind { Utf8, Utf16Le, Utf16Be, Gbk };
    Kind kind = Kind::Gbk;
    std::size_t markBytes = 0; // the byte-order mark in front of the text, to be skipped
};

// A byte-order mark says UTF-8 or UTF-16 in its byte order. Without one, UTF-16 in either byte order is
// told by its characters as a browser's detection does (text-like characters only, and common Chinese
// characters among them), but UTF-8 without a NUL is never taken for it; then valid UTF-8 up to the
// text's end (its first NUL or 0x1A) is UTF-8, and anything else GBK. wholeFile is false when the bytes
// are only the start of the file, which may then end inside a character.
DetectedEncoding DetectTextEncoding(std::string_view bytes, bool wholeFile = true);

// The text up to its end: its first NUL or end-of-file mark (0x1A), in GBK or UTF-8 bytes alike.
std::string_view UpToTextEnd(std::string_view text);
