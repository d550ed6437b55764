#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class SpeechSdk;

// A GBK text of any length, read bit by bit, cut into pieces that the engine takes in one go: where the
// session reads each piece as it would in the whole text (the engine's msc_TextCut: sentence ends, then
// clause ends, then word boundaries); with an engine library that cannot tell, at the last character
// boundary within the limit. Only a piece and a little more is held at a time.
class TextPieces {
public:
    // Appends at most `most` more bytes of the text (GBK) to `text`; false once the text has ended.
    using Reader = std::function<bool(std::string& text, std::size_t most)>;

    // The engine's own limit for one text.
    static constexpr std::size_t kPieceBytes = 2048;

    TextPieces(SpeechSdk& sdk, std::string sessionId, Reader read, std::size_t maxBytes = kPieceBytes);

    // The next piece, or nullopt once the text has ended.
    std::optional<std::string> next();
    // The bytes of the text handed out as pieces so far.
    std::size_t consumed() const { return consumed_; }

private:
    void fill();
    std::size_t cut() const;

    SpeechSdk& sdk_;
    std::string sessionId_;
    Reader read_;
    std::size_t maxBytes_;
    std::string buffer_;
    bool ended_ = false;
    std::size_t consumed_ = 0;
};

// The length of the longest start of a GBK text that ends at a character boundary and holds at most
// maxBytes.
std::size_t GbkCharacterCut(const std::string& text, std::size_t maxBytes);
