#pragma once

#include "platform/FileWriter.h"
#include "speech/AudioFileEncoder.h"

#include <filesystem>
#include <string>
#include <string_view>

// Writes the audio of a WAV image (16-bit PCM) as a whole file in the format, the safe way of
// WriteWholeFile: a WAV is written as it is, any other format encoded into the new file beside the
// target. Empty on success; otherwise why it failed, as the user reads it (GBK, Chinese).
std::string WriteAudioFile(const std::filesystem::path& target, std::string_view wavImage, AudioFileFormat format,
                           const FileWriteOptions& options = {});
