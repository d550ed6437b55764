#include "platform/TextEncodingDetection.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// How much of a file without a byte-order mark is looked at to tell UTF-16.
constexpr size_t kUtf16SampleUnits = 4096;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isUtf8(std::string_view text)
{
    return convert(text, Encoding::Utf8, Encoding::Utf16Le, Unmappable::Fail).has_value();
}

bool textLikeUnit(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit <= 0x7E)
        || (unit >= 0xA0 && unit <= 0xFF)      // Latin-1
        || (unit >= 0x2010 && unit <= 0x2027)  // dashes, quotes, ellipsis
        || (unit >= 0x2030 && unit <= 0x203B)  // per mille, primes, reference mark
        || (unit >= 0x3000 && unit <= 0x303F)  // CJK punctuation
        || (unit >= 0xFF01 && unit <= 0xFF5E); // full-width forms
}

// Whether the bytes read as UTF-16 text in this byte order: at most one unit in fifty that text does not
// hold, and nine in ten ideographs among the 6763 of GB2312, which a Chinese text uses almost only and
// bytes of another encoding paired up at random are not. Looked at up to the first NUL unit, where the
// text ends.
bool readsAsUtf16(std::string_view bytes, bool bigEndian)
{
    const size_t units = std::min(bytes.size() / 2, kUtf16SampleUnits);
    size_t looked = 0;
    size_t strange = 0;
    std::string ideographs; // UTF-16LE
    for (size_t i = 0; i < units; ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        const auto unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        if (unit == 0)
            break;
        ++looked;
        if (unit >= 0x4E00 && unit <= 0x9FFF) {
            ideographs += static_cast<char>(unit & 0xFF);
            ideographs += static_cast<char>(unit >> 8);
        } else if (!textLikeUnit(unit)) {
            ++strange;
        }
    }
    if (looked == 0 || strange * 50 > looked)
        return false;
    if (ideographs.empty())
        return true;
    // Each ideograph becomes one GBK character: two bytes, or "?" where GBK has none.
    const std::string inGbk = convert(ideographs, Encoding::Utf16Le, Encoding::Gbk, Unmappable::Replace).value_or("");
    size_t common = 0;
    for (size_t at = 0; at < inGbk.size();) {
        const auto lead = static_cast<unsigned char>(inGbk[at]);
        if (lead < 0x81) {
            ++at;
            continue;
        }
        if (at + 1 < inGbk.size() && lead >= 0xB0 && lead <= 0xF7 && static_cast<unsigned char>(inGbk[at + 1]) >= 0xA1)
            ++common;
        at += 2;
    }
    return common * 10 >= (ideographs.size() / 2) * 9;
}

// The byte order of UTF-16 text without a byte-order mark (true: big-endian), or nothing.
std::optional<bool> unmarkedUtf16(std::string_view bytes)
{
    for (const bool bigEndian : {false, true}) {
        if (readsAsUtf16(bytes, bigEndian))
            return bigEndian;
    }
    return std::nullopt;
}

// A start of a file may end inside a character; the rest of it is not needed.
std::string_view wholeCharacters(std::string_view bytes, Encoding encoding, bool wholeFile)
{
    return wholeFile ? bytes : bytes.substr(0, completeCharactersLength(bytes, encoding));
}

} // namespace

std::string_view UpToTextEnd(std::string_view text)
{
    return text.substr(0, std::min(text.find_first_of(std::string_view("\0\x1A", 2)), text.size()));
}

DetectedEncoding DetectTextEncoding(std::string_view bytes, bool wholeFile)
{
    using Kind = DetectedEncoding::Kind;
    if (startsWith(bytes, kUtf16LeMark))
        return {Kind::Utf16Le, kUtf16LeMark.size()};
    if (startsWith(bytes, kUtf16BeMark))
        return {Kind::Utf16Be, kUtf16BeMark.size()};
    if (startsWith(bytes, kUtf8Mark))
        return {Kind::Utf8, kUtf8Mark.size()};
    // UTF-8 without a NUL is never taken for UTF-16: an ASCII text reads as Chinese in pairs.
    if (bytes.find('\0') != std::string_view::npos || !isUtf8(wholeCharacters(bytes, Encoding::Utf8, wholeFile)))
        if (const std::optional<bool> bigEndian = unmarkedUtf16(bytes))
            return {*bigEndian ? Kind::Utf16Be : Kind::Utf16Le, 0};
    // In UTF-8 and GBK alike a 0x00 or 0x1A byte is only ever that character, so the end can be found
    // before the encoding is decided.
    std::string_view text = UpToTextEnd(bytes);
    if (text.size() == bytes.size())
        text = wholeCharacters(text, Encoding::Utf8, wholeFile);
    return {isUtf8(text) ? Kind::Utf8 : Kind::Gbk, 0};
}
