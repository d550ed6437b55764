/*
 * Hands out a long GBK text as pieces the engine takes in one go, reading it through the Reader
 * only as far as needed. Each next() tops up the buffer with fill(), lets cut() choose the length,
 * then removes that piece from the buffer and adds it to consumed().
 */
#include "speech/TextPieces.h"

#include "speech/SpeechSdk.h"

namespace {

// What the engine looks at past the limit, to see the words a cut would split.
constexpr std::size_t kLookahead = 64;

} // namespace

TextPieces::TextPieces(SpeechSdk& sdk, std::string sessionId, Reader read, std::size_t maxBytes)
    : sdk_(sdk), sessionId_(std::move(sessionId)), read_(std::move(read)), maxBytes_(maxBytes)
{
}

void TextPieces::fill()
{
    // The buffer holds more than maxBytes_, so that the engine sees the words that a cut at the
    // limit would split.
    const std::size_t wanted = maxBytes_ + kLookahead;
    while (!ended_ && buffer_.size() < wanted) {
        if (!read_(buffer_, wanted - buffer_.size()))
            ended_ = true;
    }
}

std::size_t TextPieces::cut() const
{
    if (buffer_.size() <= maxBytes_)
        return buffer_.size();
    unsigned int length = 0;
    // The engine's length is used only when the call succeeds and the length lies from 1 to
    // maxBytes_; otherwise the cut falls back to whole characters.
    if (sdk_.textCut(sessionId_, buffer_, static_cast<unsigned int>(maxBytes_), &length) == 0 && length > 0
        && length <= maxBytes_)
        return length;
    return GbkCharacterCut(buffer_, maxBytes_);
}

std::optional<std::string> TextPieces::next()
{
    fill();
    if (buffer_.empty())
        return std::nullopt;
    const std::size_t length = cut();
    std::string piece = buffer_.substr(0, length);
    buffer_.erase(0, length);
    consumed_ += length;
    return piece;
}

std::size_t GbkCharacterCut(const std::string& text, std::size_t maxBytes)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A lead byte with nothing after it counts as one byte. With maxBytes 3 and "ab" then a
        // two-byte character, 2 + 2 > 3 stops the loop at 2, so the character stays whole.
        const std::size_t length = lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
        if (at + length > maxBytes)
            break;
        at += length;
    }
    // A limit below one character still moves on.
    return at > 0 ? at : std::min(text.size(), maxBytes > 0 ? maxBytes : std::size_t(1));
}
