#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "VoiceTable.h"

namespace msc {

class MandarinReader;

// One call of the speech back end: a voice ("cmn-latn-pinyin+f3") and its text.
struct SpeechSegment {
    std::string voice;
    std::string text; // UTF-8; SSML when ssml is set
    bool ssml = false;

    bool operator==(const SpeechSegment&) const = default;
};

// Splits a decoded text into runs by script, so that Chinese characters and
// Latin letters each go to a voice of their language; digits, spaces and
// punctuation stay with the run they are in. An SSML text stays one segment,
// its foreign runs wrapped in <voice> elements. Numbers are read out first
// as the voice's language and numberReading (rdn) have it (TextNormaliser.h),
// in SSML only in the text content. Characters espeak-ng may not be given
// then become spaces (Speakable.h); an SSML text is expected sanitised already.
// With a reader, the Chinese runs of Mandarin voices go to the pinyin voice as
// their reading (MandarinReader.h), a question's end raised
// (QuestionIntonation.h); without one, as the characters they are.
std::vector<SpeechSegment> planSpeech(const VoiceProfile& voice, std::string_view utf8, bool ssml, int numberReading,
                                      const MandarinReader* reader = nullptr);

// Whether the voice reads Chinese as Mandarin through the pinyin voice.
bool readsMandarin(const VoiceProfile& voice);

// What the segments say, as text: an SSML segment's markup left out and its
// character references read.
std::string spokenText(const std::vector<SpeechSegment>& segments);

} // namespace msc
