/*
 * Turns a text into calls of the speech back end, each a voice name, its text and a map back to
 * the input. Plain text is number-normalised, made speakable, then cut wherever the letter script
 * changes, and each run gets the voice of its script; Chinese runs of Mandarin voices are then
 * replaced by their pinyin reading. SSML stays one segment: the content between markup is
 * normalised, foreign-script stretches are wrapped in voice elements, and own-script text is
 * buffered so that it is read as a whole. Every rewrite composes its SourceMap in front of the
 * previous one with then, so each source points into the original input. spokenText turns segments
 * back into plain text.
 */
#include "SpeechPlan.h"

#include <optional>

#include "CharClass.h"
#include "MandarinReader.h"
#include "QuestionIntonation.h"
#include "Speakable.h"
#include "SsmlFilter.h"
#include "TextNormaliser.h"
#include "Utf8.h"

namespace msc {

namespace {

// The script a letter belongs to; nothing for digits, spaces and signs.
std::optional<Script> scriptOf(CharClass kind)
{
    // Only Han and Latin letters decide a run; every other class gives nothing, so it never
    // switches the voice.
    if (kind == CharClass::Han)
        return Script::Han;
    if (kind == CharClass::Latin)
        return Script::Latin;
    return std::nullopt;
}

std::string voiceName(const VoiceProfile& voice, Script script)
{
    // For example, hanVoice "cmn" and variant "f3" give "cmn+f3".
    std::string name(script == Script::Han ? voice.hanVoice : voice.latinVoice);
    name += '+';
    name += voice.variant;
    return name;
}

// A Chinese run as the pinyin voice is to read it.
SpeechSegment readMandarin(const MandarinReader& reader, SpeechSegment segment)
{
    // read maps the pinyin back to the Chinese text; when raiseQuestions rewrites the text, the
    // result is SSML and its map is composed in front, so the final source still reaches the
    // planned text.
    SourceMap read;
    segment.text = reader.pinyinText(segment.text, &read);
    SourceMap raisedMap;
    if (auto raised = raiseQuestions(segment.text, false, &raisedMap)) {
        segment.text = std::move(*raised);
        segment.ssml = true;
        read = raisedMap.then(read);
    }
    segment.source = read.then(segment.source);
    return segment;
}

// text: the normalised text, which came from the text planned as source says.
std::vector<SpeechSegment> planPlain(const VoiceProfile& voice, std::string_view text, const SourceMap& source,
                                     const MandarinReader* reader)
{
    std::vector<SpeechSegment> segments;
    // A run starts in the primary script; runHasContent tells whether it has met a character whose
    // class is not Other yet.
    Script current = voice.primary;
    std::size_t runStart = 0;
    bool runHasContent = false;
    // The run's map copies each character from its byte in text (runStart on) and then goes
    // through source to the original. For example, with a Latin primary, "ab 你" ends the run "ab "
    // at byte 3.
    auto endRun = [&](std::size_t end) {
        const std::string_view run = text.substr(runStart, end - runStart);
        segments.push_back(
            {voiceName(voice, current), std::string(run), false, SourceMap::copied(run, runStart).then(source)});
        runStart = end;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const CharClass kind = classify(nextCodePoint(text, pos));
        if (const auto script = scriptOf(kind)) {
            if (*script != current) {
                // Spaces and punctuation before the first word go with the next run.
                if (runHasContent) {
                    // Only a run with content is cut; otherwise only the script changes, so
                    // leading Other characters join the run of the first letter.
                    endRun(start);
                    runHasContent = false;
                }
                current = *script;
            }
        }
        if (kind != CharClass::Other)
            runHasContent = true;
    }
    // The last run; an empty text gives no segments.
    if (runStart < text.size())
        endRun(text.size());
    // The pinyin reading comes after splitting and touches only segments sent to the Han voice.
    if (reader && readsMandarin(voice)) {
        const std::string han = voiceName(voice, Script::Han);
        for (SpeechSegment& segment : segments) {
            if (segment.voice == han)
                segment = readMandarin(*reader, std::move(segment));
        }
    }
    return segments;
}

// Length of the markup at text[pos] ('<' ... '>', quotes respected, or a comment).
std::size_t markupLength(std::string_view text, std::size_t pos)
{
    if (text.substr(pos, 4) == "<!--") {
        const auto end = text.find("-->", pos + 4);
        // An unclosed comment runs to the end of the text.
        return end == std::string_view::npos ? text.size() - pos : end + 3 - pos;
    }
    // A '>' inside a quoted attribute value does not end the tag; an unclosed tag runs to the end.
    char quote = 0;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1 - pos;
        }
    }
    return text.size() - pos;
}

// Length of a character reference such as "&amp;" or "&#20320;", 0 when none starts here.
std::size_t entityLength(std::string_view text, std::size_t pos)
{
    constexpr std::size_t kLongest = 12;
    // Only letters, digits and '#' may stand before a ';' within 12 bytes of the '&'; "&;" gives
    // 0. For "&amp;" the ';' is at pos + 4, so the length is 5.
    for (std::size_t i = pos + 1; i < text.size() && i - pos <= kLongest; ++i) {
        const char c = text[i];
        if (c == ';')
            return i > pos + 1 ? i + 1 - pos : 0;
        const bool nameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
        if (!nameChar)
            return 0;
    }
    return 0;
}

// Text content between markup with its numbers read out; character
// references are not text to read, so they stay as they are. map receives
// where each part of the result came from in text.
std::string readContent(const VoiceProfile& voice, std::string_view text, NumberReading reading, SourceMap& map)
{
    std::string out;
    std::size_t from = 0;
    // Normalises text[from, to) and appends its map shifted by where it landed in out and where it
    // started in text.
    auto normalise = [&](std::size_t to) {
        SourceMap piece;
        const std::size_t made = out.size();
        out += normaliseText(text.substr(from, to - from), voice.primary, reading, true, &piece);
        map.append(piece, made, from);
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '&')
            continue;
        if (const std::size_t length = entityLength(text, at)) {
            normalise(at);
            // The reference is one map point copied verbatim; at is set so that the loop's
            // increment lands just past it.
            map.add(out.size(), at);
            out.append(text.substr(at, length));
            from = at + length;
            at = from - 1;
        }
    }
    normalise(text.size());
    map.finish(out.size(), text.size());
    return out;
}

std::vector<SpeechSegment> planSsml(const VoiceProfile& voice, std::string_view text, NumberReading numberReading,
                                    const MandarinReader* reader)
{
    // outMap's points are in text; ownMap's made positions are in own, but its from positions are
    // in text too.
    const bool mandarin = reader && readsMandarin(voice);
    std::string out;
    SourceMap outMap; // out's parts in text
    // Text of the voice's own script waits here until it ends, to be read as a whole.
    std::string own;
    SourceMap ownMap; // own's parts in text
    // The Mandarin reading needs the whole own-script stretch at once, so own is only converted
    // here; its map goes in shifted by where it lands in out, with from left at 0 because its
    // points already lie in text.
    auto flushOwn = [&] {
        const std::size_t made = out.size();
        if (mandarin && !own.empty()) {
            SourceMap read, raisedMap;
            own = reader->pinyinText(own, &read);
            if (auto raised = raiseQuestions(own, true, &raisedMap)) {
                own = std::move(*raised);
                read = raisedMap.then(read);
            }
            ownMap = read.then(ownMap);
        }
        outMap.append(ownMap, made, 0);
        out += own;
        own.clear();
        ownMap = SourceMap();
    };
    // Appends a part of the text that came from text[from].
    auto put = [&](std::string_view part, std::size_t from, bool foreign) {
        if (foreign) {
            outMap.add(out.size(), from);
            out += part;
        } else {
            ownMap.add(own.size(), from);
            own += part;
        }
    };
    bool foreignOpen = false;
    // Buffered own text is flushed first, so it stays before the voice tag; the tag is mapped to
    // from.
    auto setForeign = [&](bool open, Script script, std::size_t from) {
        if (open == foreignOpen)
            return;
        flushOwn();
        outMap.add(out.size(), from);
        out += open ? "<voice name=\"" + voiceName(voice, script) + "\">" : std::string("</voice>");
        foreignOpen = open;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '<') {
            // Markup is never split, so every inserted element closes before it.
            setForeign(false, voice.primary, pos);
            flushOwn();
            const std::size_t length = markupLength(text, pos);
            outMap.add(out.size(), pos);
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        // The text content runs to the next '<'.
        std::size_t end = pos;
        while (end < text.size() && text[end] != '<')
            ++end;
        SourceMap content, speakable;
        const std::string words =
            speakableText(readContent(voice, text.substr(pos, end - pos), numberReading, content), &speakable);
        // Where a character of words came from in text.
        const SourceMap wordsMap = speakable.then(content);
        // readContent's map is relative to the slice, hence pos is added.
        const auto origin = [&](std::size_t at) { return pos + wordsMap.at(at); };
        std::string_view rest(words);
        std::size_t at = 0;
        while (at < rest.size()) {
            // A character reference goes whole to the current target and never changes the voice.
            if (rest[at] == '&') {
                if (const std::size_t length = entityLength(rest, at)) {
                    put(rest.substr(at, length), origin(at), foreignOpen);
                    at += length;
                    continue;
                }
            }
            const std::size_t start = at;
            // Only a letter switches: foreign when its script differs from the primary; digits and
            // signs stay with whatever is open.
            if (const auto script = scriptOf(classify(nextCodePoint(rest, at))))
                setForeign(*script != voice.primary, *script, origin(start));
            put(rest.substr(start, at - start), origin(start), foreignOpen);
        }
        pos = end;
    }
    // At the end, the voice is closed, own flushed and the closing points mapped to the end of
    // text.
    setForeign(false, voice.primary, text.size());
    flushOwn();
    outMap.finish(out.size(), text.size());
    return {{voiceName(voice, voice.primary), std::move(out), true, std::move(outMap)}};
}

} // namespace

std::vector<SpeechSegment> planSpeech(const VoiceProfile& voice, std::string_view utf8, bool ssml, int numberReading,
                                      const MandarinReader* reader)
{
    const NumberReading reading = numberReadingFrom(numberReading);
    if (ssml)
        return planSsml(voice, utf8, reading, reader);
    SourceMap normalised, speakable;
    // Numbers are read out before unspeakable characters become spaces; the maps are composed in
    // the same order.
    const std::string text = speakableText(normaliseText(utf8, voice.primary, reading, false, &normalised), &speakable);
    return planPlain(voice, text, speakable.then(normalised), reader);
}

bool readsMandarin(const VoiceProfile& voice)
{
    return voice.primary == Script::Han && voice.hanVoice == kPinyinVoice;
}

// An SSML segment's markup is skipped and its references decoded; a '&' that starts no known
// reference is copied as it is.
std::string spokenText(const std::vector<SpeechSegment>& segments)
{
    std::string out;
    const auto isAlnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    for (const SpeechSegment& segment : segments) {
        // Segments meet where the script changes: keep a word and a syllable apart.
        if (!out.empty() && !segment.text.empty() && isAlnum(out.back()) && isAlnum(segment.text.front()))
            out += ' ';
        if (!segment.ssml) {
            out += segment.text;
            continue;
        }
        const std::string_view text = segment.text;
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t length = 0;
            if (text[pos] == '<') {
                pos += markupLength(text, pos);
            } else if (const char32_t c = text[pos] == '&' ? characterReference(text, pos, length) : 0) {
                appendUtf8(out, c);
                pos += length;
            } else {
                out += text[pos++];
            }
        }
    }
    return out;
}

} // namespace msc
