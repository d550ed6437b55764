#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A stretch of a GBK text in bytes: [from, to).
struct TextSpan {
    std::size_t from = 0;
    std::size_t to = 0;

    bool empty() const { return from >= to; }
    bool operator==(const TextSpan&) const = default;
};

// What is being heard of a text: the sentence, and the word inside it. Empty spans: nothing.
struct HeardText {
    TextSpan sentence;
    TextSpan word;

    bool operator==(const HeardText&) const = default;
};

// Where the audio of an engine run stands in the text it was given: after each piece, the samples
// handed out so far and the byte of the text up to which they speak it (msc_AudioTextOffset).
class TextTrail {
public:
    TextTrail() = default;
    // text: as put (GBK); sampleRate: of the audio.
    TextTrail(std::string text, int sampleRate);

    // After a piece: the audio's samples so far have spoken the text up to offset. Neither may
    // fall; an offset beyond the text counts as its end.
    void add(std::uint64_t samples, std::size_t offset);

    const std::string& text() const { return text_; }
    // True when nothing tells where the audio stands (an engine that does not say).
    bool empty() const { return steps_.empty(); }

    // What is heard when the sound has played this long: the sentence and the word that the audio
    // speaks from there on. Nothing when the engine told nothing, or once the whole text is spoken.
    HeardText heardAt(std::chrono::microseconds played) const;

private:
    struct Step {
        std::uint64_t samples;
        std::size_t offset;
    };

    std::string text_;
    int sampleRate_ = 16000;
    std::vector<Step> steps_;
    std::vector<TextSpan> sentences_; // in order, without the blanks around them
};
