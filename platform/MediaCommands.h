#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Media control by command strings, one player per alias:
//   open "PATH" alias NAME   opens the file; the player is chosen by its extension
//   play NAME                plays from the start, without waiting for the end
//   stop NAME                stops, the alias stays open
//   close NAME               stops and forgets the alias ("close all" forgets every alias)
// The path is the file system's own name for the file, byte for byte, inside double quotes where
// \" stands for " and \\ for \ (any other backslash is itself), so any name survives. The rest
// of a command is ASCII. Every command returns at once.
class MediaCommands {
public:
    virtual ~MediaCommands() = default;

    // 0 when the command was accepted; one of MediaError otherwise.
    virtual int sendCommand(std::string_view command) = 0;
};

enum MediaError : int {
    kMediaOk = 0,
    kMediaUnknownCommand = 1,
    kMediaBadArguments = 2,
    kMediaFileNotFound = 3,
    kMediaDuplicateAlias = 4,
    kMediaUnknownAlias = 5,
};

// "open \"PATH\" alias NAME" for a file, quoted as above.
std::string MediaOpenCommand(const std::filesystem::path& file, std::string_view alias);
// The words of a command, separated by blanks, a quoted word unquoted; nullopt when a quote is not closed.
std::optional<std::vector<std::string>> MediaCommandWords(std::string_view command);
