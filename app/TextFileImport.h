#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The whole text of an imported file, in GBK: UTF-8 (with or without a byte-order mark) and UTF-16 with
// one are converted, anything else is taken as GBK bytes. The text ends at its first NUL or end-of-file
// mark (0x1A). A longer text is cut later, by the text box's limit. wholeFile is false when the bytes are
// only the start of the file, which may then end inside a character.
std::string importedText(std::string_view fileBytes, bool wholeFile = true);

// The text of a regular file as above, read from its start no further than a text box's worth of text in
// any accepted encoding. Opening or reading never waits: a named pipe, a device, a socket or a directory
// is refused (nullopt), as is a file that cannot be opened or read.
std::optional<std::string> importTextFile(const std::filesystem::path& path);
