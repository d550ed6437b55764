#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "SessionParams.h"

namespace msc {

class MandarinReader;

// One character of a text in its own encoding: its bytes and what it is.
struct EncodedChar {
    std::size_t from = 0, to = 0;
    char32_t c = 0; // U+FFFD for bytes that start no character of the encoding
};

// The whole characters of the bytes in the encoding, in order; an incomplete
// character at the end is left out. AUTO reads the bytes as decodeText would.
std::vector<EncodedChar> encodedCharacters(std::string_view bytes, TextEncoding encoding);

// How many bytes of the text (at least one character, at most maxBytes) make
// the first piece of a text too long for one go, so that each piece reads as
// it would in the whole: the last sentence end within maxBytes (with the
// closing quotes, brackets and blanks after it), else the last clause end,
// else the last character boundary inside no word the reader's lexicons know
// and no run of digits and letters, else the last character boundary. No cut
// falls inside a character or, for SSML, inside markup. maxBytes must hold the
// longest character (4 bytes); the bytes need reach only kCutLookahead past it.
// reader may be null: no word is known then.
std::size_t textCut(std::string_view bytes, TextEncoding encoding, bool ssml, std::size_t maxBytes,
                    const MandarinReader* reader);

// How far past maxBytes the text is looked at, to see the words that a cut would split.
inline constexpr std::size_t kCutLookahead = 64;

} // namespace msc
