#include "platform/MediaCommands.h"

std::string MediaOpenCommand(const std::filesystem::path& file, std::string_view alias)
{
    std::string command = "open \"";
    // For example, the path a"b\c becomes "a\"b\\c".
    for (const char c : file.native()) {
        if (c == '"' || c == '\\')
            command += '\\';
        command += c;
    }
    command += "\" alias ";
    command += alias;
    return command;
}

std::optional<std::vector<std::string>> MediaCommandWords(std::string_view command)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < command.size()) {
        if (command[at] == ' ' || command[at] == '\t') {
            ++at;
            continue;
        }
        if (command[at] == '"') {
            std::string word;
            for (++at;; ++at) {
                if (at >= command.size())
                    return std::nullopt;
                if (command[at] == '"')
                    break;
                // A backslash before any other character, or at the very end, is kept as written;
                // for example, "c:\x" yields c:\x.
                const bool escape = command[at] == '\\' && at + 1 < command.size()
                    && (command[at + 1] == '"' || command[at + 1] == '\\');
                word += command[escape ? ++at : at];
            }
            out.push_back(std::move(word));
            // This skips the closing quote. Text glued right after it starts a new word, so "a"b
            // gives a and b.
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < command.size() && command[end] != ' ' && command[end] != '\t')
            ++end;
        out.emplace_back(command.substr(at, end - at));
        at = end;
    }
    return out;
}
