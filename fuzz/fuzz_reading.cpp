// The Mandarin reading layer: the input is a user lexicon and a text, split at
// the first NUL byte. The lexicon, garbage as often as not, goes through the
// user lexicon's parser and the built-in lexicon's; the text, as arbitrary
// bytes, through segmentation and reading with the built-in lexicon and the
// user's, and as valid UTF-8 through the whole plan of a Mandarin voice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MandarinLexicon.h"
#include "MandarinReader.h"
#include "QuestionIntonation.h"
#include "SpeechPlan.h"
#include "SsmlFilter.h"
#include "UserLexicon.h"
#include "Utf8.h"
#include "VoiceTable.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto builtIn = msc::MandarinLexicon::load(MSC_MANDARIN_LEXICON);
    check(builtIn != nullptr);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view lexiconText = input.substr(0, split);
    const std::string_view text = input.substr(std::min(split + 1, input.size()));

    const msc::UserLexicon user = msc::UserLexicon::parse(lexiconText);
    check(user.size() + user.skippedLines() <= lexiconText.size());
    if (const auto other = msc::MandarinLexicon::fromText(std::string(lexiconText))) {
        const msc::MandarinReader reader(*other, &user);
        reader.pinyinText(text);
    }

    const msc::MandarinReader reader(*builtIn, &user);
    std::size_t end = 0;
    for (const msc::MandarinWord& word : reader.words(text)) {
        // Words lie in the text, in order, one syllable a character.
        check(word.from >= end && word.from < word.to && word.to <= text.size());
        check(word.syllables.size() == word.chars.size());
        end = word.to;
    }
    const std::string pinyin = reader.pinyinText(text);
    check(pinyin.size() <= 16 * text.size() + 16);
    if (!msc::isValidUtf8(text))
        return 0;
    check(msc::isValidUtf8(pinyin));
    if (const auto raised = msc::raiseQuestions(pinyin, false))
        check(msc::isValidUtf8(*raised));
    const msc::VoiceProfile& voice = *msc::findVoice("xiaoyan");
    const bool ssml = !text.empty() && text[0] == '<';
    msc::SourceMap filtered;
    const std::string planned = ssml ? msc::sanitizeSsml(text, &filtered) : std::string(text);
    // Each segment's words trace back into the text, in the order they are spoken.
    std::size_t traced = 0;
    for (const msc::SpeechSegment& segment : msc::planSpeech(voice, planned, ssml, 0, &reader)) {
        check(msc::isValidUtf8(segment.text));
        const msc::SourceMap source = ssml ? segment.source.then(filtered) : segment.source;
        for (std::size_t at = 0; at <= segment.text.size(); ++at) {
            const std::size_t from = source.at(at);
            check(from >= traced && from <= text.size());
            traced = from;
        }
    }
    return 0;
}
