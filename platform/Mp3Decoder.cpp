/*
 * Decodes MPEG audio through libmpg123. Both entry points make a quiet handle, then either open it
 * on a file or feed it the whole buffer at once. They share decode, which fixes the output to
 * 16-bit signed samples at the first format's rate and channel count. It reads chunks until the
 * stream ends, fails or fills maxBytes. The unique_ptr deleter closes and deletes the handle on
 * every return path.
 */
#include "platform/Mp3Decoder.h"

#include <mpg123.h>

#include <memory>
#include <mutex>

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Handle newHandle()
{
    // mpg123_init must run before the first handle is made; call_once also holds when handles are
    // made from several threads at once.
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (handle)
        mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return handle;
}

// Reads what the open handle decodes; fed bytes end where the decoder asks for more.
std::optional<PcmSound> decode(mpg123_handle* handle, std::size_t maxBytes)
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // Failure or a zero rate means no frame with a usable format was found.
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return std::nullopt;
    // One output format for the whole file, whatever later frames say.
    mpg123_format_none(handle);
    if (mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return std::nullopt;

    PcmSound sound;
    sound.sampleRate = int(rate);
    // Anything but stereo counts as one channel.
    sound.channels = channels == MPG123_STEREO ? 2 : 1;
    sound.sample = PcmSound::Sample::Int16;

    unsigned char chunk[32768];
    for (;;) {
        std::size_t got = 0;
        const int result = mpg123_read(handle, chunk, sizeof chunk, &got);
        // room never underflows, since the loop stops once data reaches maxBytes. For example,
        // with maxBytes 40000, room is 7232 after the first chunk of 32768. A second full chunk
        // then appends only 7232 bytes and stops the loop.
        const std::size_t room = maxBytes - sound.data.size();
        sound.data.append(reinterpret_cast<const char*>(chunk), std::min(got, room));
        if (got >= room)
            break;
        // A fed handle was given every byte up front, so NEED_MORE means the buffer is used up.
        if (result == MPG123_DONE || result == MPG123_NEED_MORE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
        // An OK that yields no bytes would otherwise loop forever.
        if (result == MPG123_OK && got == 0)
            break;
    }
    const std::size_t frame = std::size_t(sound.bytesPerFrame());
    // Drops a trailing partial frame. For stereo 16-bit audio a frame is 4 bytes, so 10003 bytes
    // become 10000.
    sound.data.resize(sound.data.size() - sound.data.size() % frame);
    if (sound.data.empty())
        return std::nullopt;
    return sound;
}

} // namespace

std::optional<PcmSound> DecodeMp3File(const std::filesystem::path& file, std::size_t maxBytes)
{
    const Handle handle = newHandle();
    if (!handle || mpg123_open(handle.get(), file.c_str()) != MPG123_OK)
        return std::nullopt;
    return decode(handle.get(), maxBytes);
}

std::optional<PcmSound> DecodeMp3Bytes(std::string_view bytes, std::size_t maxBytes)
{
    const Handle handle = newHandle();
    // An empty buffer is refused before anything is fed.
    if (!handle || bytes.empty() || mpg123_open_feed(handle.get()) != MPG123_OK
        || mpg123_feed(handle.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != MPG123_OK)
        return std::nullopt;
    return decode(handle.get(), maxBytes);
}
