/*
 * Builds the 44-byte RIFF WAVE header for 16-bit mono PCM, writing its numbers little-endian
 * through put16 and put32. WavHeader alone serves a caller that kept room in front of its audio.
 */
#include "speech/WavWriter.h"

#include <cstdint>

namespace {

void put32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((value >> shift) & 0xFF));
}

void put16(std::string& out, std::uint16_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;

} // namespace

int WavSampleRate(const ListChoice& audioFormat)
{
    return audioFormat.index == 0 ? 8000 : 16000;
}

std::string WavHeader(std::size_t audioBytes, const ListChoice& audioFormat)
{
    const auto rate = static_cast<std::uint32_t>(WavSampleRate(audioFormat));
    const auto n = static_cast<std::uint32_t>(audioBytes);
    std::string image;
    image.reserve(kWavHeaderBytes);
    image += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: the other 36 header bytes plus the
    // audio.
    put32(image, n + 36);
    image += "WAVEfmt ";
    put32(image, 16);
    put16(image, 1);
    put16(image, kChannels);
    put32(image, rate);
    // At 16000 Hz: 1 * 16000 * 16 / 8 = 32000 bytes a second, and each block holds 2 bytes.
    put32(image, kChannels * rate * kBitsPerSample / 8);
    put16(image, std::uint16_t(kChannels * kBitsPerSample / 8));
    put16(image, kBitsPerSample);
    image += "data";
    put32(image, n);
    return image;
}

std::string BuildWav(std::string_view audio, const ListChoice& audioFormat)
{
    std::string image;
    image.reserve(kWavHeaderBytes + audio.size());
    image = WavHeader(audio.size(), audioFormat);
    image.append(audio);
    return image;
}
