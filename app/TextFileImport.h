#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The whole text of an imported file, in GBK: UTF-8 (with or without a byte-order mark) and UTF-16 with
// one are converted, and so is UTF-16 without one where its characters show it, as a browser's detection
// does (text-like characters only, and common Chinese characters among them); anything else is taken as
// GBK bytes. The text ends at its first NUL or end-of-file mark (0x1A). A
// longer text is cut later, by the text box's limit. wholeFile is false when the bytes are only the
// start of the file, which may then end inside a character.
std::string importedText(std::string_view fileBytes, bool wholeFile = true);

// What reading a file for the text box gave.
struct TextFileContent {
    bool read = false;
    std::string text;    // as importedText gives it
    bool whole = true;   // false when the file goes on beyond what was read
    std::string failure; // why it was not read (GBK), when it was not
};

// The text of a regular file as above, read from its start up to a megabyte, far more than the text
// box holds, so that what a cut removes can be told. Opening or reading never waits: a named pipe, a
// device, a socket or a directory is refused, as is a file that cannot be opened or read.
TextFileContent loadTextFile(const std::filesystem::path& path);
