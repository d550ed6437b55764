#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SourceMap.h"
#include "VoiceTable.h"

namespace msc {

class MandarinReader;

// One call of the speech back end: a voice ("cmn-latn-pinyin+f3") and its text.
struct SpeechSegment {
    SpeechSegment() = default;
    SpeechSegment(std::string voiceName, std::string spoken, bool markup = false, SourceMap from = {})
        : voice(std::move(voiceName)), text(std::move(spoken)), ssml(markup), source(std::move(from))
    {
    }

    std::string voice;
    std::string text; // UTF-8; SSML when ssml is set
    bool ssml = false;
    SourceMap source; // where the parts of text came from in the text planned

    // What is said: voice and text, wherever they came from.
    bool operator==(const SpeechSegment& other) const
    {
        return voice == other.voice && text == other.text && ssml == other.ssml;
    }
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
// (QuestionIntonation.h); without one, as the characters they are. Each
// segment's source tells where its words came from in utf8.
std::vector<SpeechSegment> planSpeech(const VoiceProfile& voice, std::string_view utf8, bool ssml, int numberReading,
                                      const MandarinReader* reader = nullptr);

// Whether the voice reads Chinese as Mandarin through the pinyin voice.
bool readsMandarin(const VoiceProfile& voice);

// What the segments say, as text: an SSML segment's markup left out and its
// character references read.
std::string spokenText(const std::vector<SpeechSegment>& segments);

} // namespace msc
