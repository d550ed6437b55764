#pragma once

#include <optional>
#include <string>
#include <string_view>

class QString;

// The one place where texts change character set. The system's texts are GBK byte strings;
// widgets hold QString, the network speaks UTF-8.

enum class Encoding {
    Gbk, // read as its superset GB18030 where GBK itself has no mapping; 0x80 is the euro sign
    Gb18030,
    Big5,
    Utf8,
    Utf16Le,
};

// What becomes of a byte sequence that is not a character of the source, and of a character the
// target cannot hold.
enum class Unmappable {
    Replace, // one stand-in per character: "?" in the code pages, U+FFFD in UTF-8 and UTF-16,
             // as the Windows conversion does; the rest of the text survives
    Fail,    // no result at all
};

// Converts bytes from one encoding to another; nullopt only under Unmappable::Fail (or when the
// system lacks the converter). NUL bytes are characters like any other.
std::optional<std::string> convert(std::string_view bytes, Encoding from, Encoding to, Unmappable rule);

// The length of the longest start of the bytes that ends at a character boundary of the encoding, so that a
// text read in parts converts part by part: only a character that the end of the bytes may have cut (the
// start of a well-formed one, or what begins within its last three bytes and is not well-formed yet) is
// left for the next part.
size_t completeCharactersLength(std::string_view bytes, Encoding encoding);

// UTF-8 to GBK; a character GBK cannot hold becomes "?".
std::string gbk(std::string_view utf8Text);
// GBK to UTF-8; a byte sequence that is not GBK (nor GB18030) becomes U+FFFD.
std::string utf8(std::string_view gbkText);

// Widget boundary.
QString toQString(std::string_view gbkText);
std::string fromQString(const QString& text);
