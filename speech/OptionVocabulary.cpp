/*
 * Builds the first-start settings. Each list choice pairs an index with that item's text,
 * converted to GBK by gbk, so that index and text always name the same entry of the option list.
 */
#include "speech/OptionVocabulary.h"

#include "platform/TextCodec.h"

namespace {

template <std::size_t N>
ListChoice choice(const std::array<std::string_view, N>& items, int index)
{
    // The index must be below N, as every call here passes it; it is used without a check.
    return {index, gbk(items[static_cast<std::size_t>(index)])};
}

} // namespace

SynthesisSettings DefaultSynthesisSettings()
{
    using namespace OptionVocabulary;
    SynthesisSettings settings;
    settings.engineType = {0, gbk("中文语音引擎")};
    settings.voiceIndex = {0, gbk("小燕(青年女声)")};
    settings.speed = choice(kSpeeds, 2);
    settings.volume = choice(kVolumes, 2);
    settings.textType = choice(kTextTypes, 0);
    // Index 1 of kTextEncodings is "GB2312".
    settings.textEncoding = choice(kTextEncodings, 1);
    settings.numberReading = choice(kNumberReadings, 0);
    settings.backgroundSound = {0, gbk("无")};
    settings.audioEncoding = choice(kAudioEncodings, 5);
    // The level's text is plain ASCII, so it goes in without gbk.
    settings.compressionLevel = {7, "7"};
    settings.audioFormat = choice(kAudioFormats, 1);
    return settings;
}
