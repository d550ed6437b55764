/*
 * Carries out the media command strings on an AudioOutput. sendCommand splits a command into
 * words, lower-cases the verb and the alias, and dispatches to open, play, stop or close. open
 * only records a regular file under its alias, and nothing is read until play hands the output a
 * loader. Each alias plays on its own channel, "media:" plus the alias, so stop and close touch
 * that channel alone. Destruction stops the channel of every alias still open.
 */
#include "platform/MediaCommandInterpreter.h"

#include "platform/AsciiText.h"
#include "platform/AudioOutput.h"
#include "platform/Mp3Decoder.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// A ".wav" extension in any case is read whole into memory and parsed as a RIFF image; any other
// extension goes to the MPEG decoder. An unreadable WAV file gives an empty image, which the
// parser rejects with nullopt.
std::optional<PcmSound> readSound(const std::filesystem::path& file)
{
    if (lowerAscii(file.extension().string()) == ".wav") {
        std::ifstream in(file, std::ios::binary);
        const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return ReadWavImage(image);
    }
    return DecodeMp3File(file);
}

} // namespace

MediaCommandInterpreter::~MediaCommandInterpreter()
{
    for (const auto& [alias, file] : open_)
        output_.stop(channelOf(alias));
}

// For example, alias "Intro" gives "media:intro".
std::string MediaCommandInterpreter::channelOf(std::string_view alias)
{
    return "media:" + lowerAscii(alias);
}

int MediaCommandInterpreter::sendCommand(std::string_view command)
{
    // An unclosed quote gives nullopt and is reported like a blank command, as unknown.
    const auto parts = MediaCommandWords(command);
    if (!parts || parts->empty())
        return kMediaUnknownCommand;
    const std::string verb = lowerAscii(parts->front());
    const std::size_t count = parts->size();
    if (verb == "open") {
        // For example, open "a.mp3" alias intro; the path keeps its case, and only the alias is
        // lower-cased.
        if (count != 4 || lowerAscii((*parts)[2]) != "alias")
            return kMediaBadArguments;
        return open(std::filesystem::path((*parts)[1]), lowerAscii((*parts)[3]));
    }
    if (verb == "play" || verb == "stop" || verb == "close") {
        if (count != 2)
            return kMediaBadArguments;
        const std::string alias = lowerAscii((*parts)[1]);
        if (verb == "play")
            return play(alias);
        if (verb == "stop")
            return stop(alias);
        return close(alias);
    }
    return kMediaUnknownCommand;
}

int MediaCommandInterpreter::open(const std::filesystem::path& file, const std::string& alias)
{
    // close treats "all" as every alias, so an alias of that name could never be closed on its
    // own.
    if (alias == "all")
        return kMediaBadArguments;
    if (open_.count(alias))
        return kMediaDuplicateAlias;
    // The error_code overload does not throw; a missing path and one that cannot be examined both
    // give kMediaFileNotFound.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return kMediaFileNotFound;
    // Only the path is kept, so the file may change or vanish before play, and readSound then
    // yields nullopt.
    open_[alias] = file;
    return kMediaOk;
}

int MediaCommandInterpreter::play(const std::string& alias)
{
    const auto found = open_.find(alias);
    if (found == open_.end())
        return kMediaUnknownAlias;
    // Decoded on the audio thread, so that a long file does not hold up the caller.
    output_.play(channelOf(alias), [file = found->second] { return readSound(file); });
    return kMediaOk;
}

int MediaCommandInterpreter::stop(const std::string& alias)
{
    // The alias stays in open_, so a later play can start it again.
    if (!open_.count(alias))
        return kMediaUnknownAlias;
    output_.stop(channelOf(alias));
    return kMediaOk;
}

int MediaCommandInterpreter::close(const std::string& alias)
{
    // Each channel is stopped before the map is cleared, because the channel names are built from
    // the keys.
    if (alias == "all") {
        for (const auto& entry : open_)
            output_.stop(channelOf(entry.first));
        open_.clear();
        return kMediaOk;
    }
    // erase returns the number removed, which is 0 for an unknown alias.
    if (!open_.erase(alias))
        return kMediaUnknownAlias;
    output_.stop(channelOf(alias));
    return kMediaOk;
}
