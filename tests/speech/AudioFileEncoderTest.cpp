/*
 * Tests AudioFileEncoder, which takes raw interleaved 16-bit PCM through write, completes the file
 * on finish and reports the frame count and an error text. It writes to a file descriptor that the
 * caller opens and closes, in a format picked from the file name by AudioFileFormatFor. Files are
 * read back with libsndfile to check rate, channels and length. Lossless formats are also compared
 * byte for byte.
 */
#include "speech/AudioFileEncoder.h"
#include "platform/SystemErrorText.h"
#include "support/TempDir.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Interleaved samples in native byte order, each channel at its own frequency (0.03 + 0.02*c
// radians per sample), so swapped channels would fail the byte comparison.
std::string tone(int frames, int channels)
{
    std::string pcm;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const auto sample = static_cast<std::int16_t>(7000 * std::sin(i * (0.03 + 0.02 * c)));
            pcm.append(reinterpret_cast<const char*>(&sample), 2);
        }
    return pcm;
}

TEST(AudioFileEncoderTest, EachFormatHoldsWhatWasWrittenInPiecesOfAnySize)
{
    TempDir dir;
    struct Case {
        const char* name;
        int rate;
        int channels;
        bool lossless;
    };
    for (const Case& c : {Case{"a.wav", 16000, 1, true}, Case{"a.flac", 8000, 2, true}, Case{"a.ogg", 16000, 1, false},
                          Case{"a.mp3", 16000, 1, false}, Case{"b.mp3", 24000, 2, false},
                          Case{"a.opus", 16000, 1, false}, Case{"b.opus", 8000, 2, false}}) {
        SCOPED_TRACE(c.name);
        // For example, 3 s plus 17 frames is 48017 frames at 16000 Hz.
        const int frames = c.rate * 3 + 17;
        const std::string pcm = tone(frames, c.channels);
        const int fd = ::open(dir.file(c.name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        AudioFileEncoder encoder(fd, *AudioFileFormatFor(c.name), c.rate, c.channels);
        // Pieces that split samples and frames.
        std::size_t at = 0;
        // Piece sizes run 1, 4, 13, 40, 121 and so on bytes, so pieces split samples and frames;
        // the last piece is whatever remains.
        for (std::size_t step = 1; at < pcm.size(); step = step * 3 + 1) {
            const std::size_t length = std::min(step, pcm.size() - at);
            ASSERT_TRUE(encoder.write(std::string_view(pcm).substr(at, length)));
            at += length;
        }
        ASSERT_TRUE(encoder.finish()) << encoder.error();
        EXPECT_EQ(encoder.frames(), static_cast<std::size_t>(frames));
        ::close(fd);

        SF_INFO info{};
        SNDFILE* file = sf_open(dir.file(c.name).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        // Room for one second more than was written, so that extra frames from a lossy decoder are
        // counted rather than cut off.
        std::vector<short> decoded(static_cast<std::size_t>(frames + c.rate) * static_cast<std::size_t>(c.channels));
        const sf_count_t got = sf_readf_short(file, decoded.data(), frames + c.rate);
        sf_close(file);
        // Lossless lengths must match exactly; lossy ones within 1%, for example ±480 frames of
        // 48017.
        EXPECT_NEAR(static_cast<double>(got), frames, c.lossless ? 0 : 0.01 * frames);
        if (c.lossless) {
            // Valid because both sides hold native-order shorts.
            EXPECT_EQ(std::memcmp(decoded.data(), pcm.data(), pcm.size()), 0);
        }
    }
}

TEST(AudioFileEncoderTest, FormatsByNameAndTheRatesOpusTakes)
{
    EXPECT_EQ(AudioFileFormatFor("x/Speech.WAV"), AudioFileFormat::Wav);
    EXPECT_EQ(AudioFileFormatFor("a.oga"), AudioFileFormat::OggVorbis);
    EXPECT_EQ(AudioFileFormatFor("a.Opus"), AudioFileFormat::OggOpus);
    EXPECT_EQ(AudioFileFormatFor("a.flac"), AudioFileFormat::Flac);
    // A bare ".mp3" is not taken as an extension, and a suffix after ".mp3" hides it.
    for (const char* name : {"a.txt", "a", ".mp3", "a.mp3.part"})
        EXPECT_FALSE(AudioFileFormatFor(name)) << name;

    TempDir dir;
    const int fd = ::open(dir.file("a.opus").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // Opus does not take 22050 Hz, so the encoder is not ok from construction, write and finish
    // both fail, and the error text names the rate.
    AudioFileEncoder encoder(fd, AudioFileFormat::OggOpus, 22050, 1);
    EXPECT_FALSE(encoder.ok());
    EXPECT_FALSE(encoder.write(tone(100, 1)));
    EXPECT_FALSE(encoder.finish());
    EXPECT_NE(encoder.error().find("22050"), std::string::npos);
    ::close(fd);
}

TEST(AudioFileEncoderTest, AFullDiskIsToldWithTheSystemsReason)
{
    for (const AudioFileFormat format :
         {AudioFileFormat::Wav, AudioFileFormat::Flac, AudioFileFormat::Mp3, AudioFileFormat::OggOpus}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Every write to /dev/full fails with ENOSPC.
        const int fd = ::open("/dev/full", O_RDWR);
        ASSERT_GE(fd, 0);
        AudioFileEncoder encoder(fd, format, 16000, 1);
        const std::string pcm = tone(16000 * 5, 1);
        const bool written = encoder.write(pcm);
        const bool finished = encoder.finish();
        ::close(fd);
        // Either write or finish may report the failure, so only their pair is checked, together
        // with the system's text for ENOSPC.
        EXPECT_FALSE(written && finished);
        EXPECT_NE(encoder.error().find(systemErrorText(ENOSPC)), std::string::npos);
    }
}

} // namespace
