/*
 * Turns the chosen settings into the engine's session parameter string. It first checks every
 * index that is used to look up a table or the voice list, so settings that are out of range give
 * no string at all rather than a read past an array.
 */
#include "speech/SessionParameters.h"

#include <array>

namespace {

constexpr std::array<const char*, 5> kSpeeds = {"x-slow", "slow", "medium", "fast", "x-fast"};
constexpr std::array<const char*, 5> kVolumes = {"x-soft", "soft", "medium", "loud", "x-loud"};
constexpr std::array<const char*, 2> kTextTypes = {"text", "ssml"};

// Only the array's size N matters here; the second argument just fixes N and its contents are not
// read.
template <std::size_t N>
bool inRange(const ListChoice& choice, const std::array<const char*, N>&)
{
    return choice.index >= 0 && std::size_t(choice.index) < N;
}

} // namespace

bool SynthesisSettingsComplete(const SynthesisSettings& settings, const std::vector<VoiceEntry>& voiceList)
{
    // Only the indexes used for lookups are checked; text encoding, background, audio format and
    // number reading are passed on as they stand.
    return settings.voiceIndex.index >= 0 && std::size_t(settings.voiceIndex.index) < voiceList.size()
        && settings.compressionLevel.index >= 0 && inRange(settings.speed, kSpeeds)
        && inRange(settings.volume, kVolumes) && inRange(settings.textType, kTextTypes);
}

std::optional<std::string> BuildSessionParameters(const SynthesisSettings& settings,
                                                  const std::vector<VoiceEntry>& voiceList)
{
    if (!SynthesisSettingsComplete(settings, voiceList))
        return std::nullopt;
    std::string audioEncoding = settings.audioEncoding.text;
    // Index 0 of the encoding list is "raw", which takes no level; any other gets ";level", e.g.
    // speex at level 7 gives "aue=speex;7".
    if (settings.audioEncoding.index != 0)
        audioEncoding += ";" + settings.compressionLevel.text;
    // The keys always come in this order and always end with ",emot=sad"; bgs and rdn are the list
    // indexes written as numbers.
    return "ssm=1" + (",vcn=" + voiceList[std::size_t(settings.voiceIndex.index)].voiceCode)
        + ",spd=" + kSpeeds[std::size_t(settings.speed.index)] + ",vol=" + kVolumes[std::size_t(settings.volume.index)]
        + ",ttp=" + kTextTypes[std::size_t(settings.textType.index)] + ",tte=" + settings.textEncoding.text
        + ",bgs=" + std::to_string(settings.backgroundSound.index) + ",aue=" + audioEncoding
        + ",auf=" + settings.audioFormat.text + ",rdn=" + std::to_string(settings.numberReading.index) + ",emot=sad";
}
