#include "TextDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "Utf8.h"
#include "msc.h"

namespace msc {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const char* iconvName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return "GBK";
    case TextEncoding::Big5:
        return "BIG5";
    case TextEncoding::Utf16Le:
        return "UTF-16LE";
    case TextEncoding::Gb18030:
    case TextEncoding::Auto:
        return "GB18030"; // AUTO has its own path, see decodeAuto
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

// Strict conversion: any invalid or incomplete sequence fails.
bool convert(std::string_view bytes, const char* from, std::string& out)
{
    const iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> buffer(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        return false;
    out.assign(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
    return true;
}

// Characters a Chinese text of the program is made of: ASCII, CJK ideographs
// and punctuation, full-width forms, and the GBK symbols around them.
bool likelyInChineseText(char32_t c)
{
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\r' || c == '\n';
    return c == 0xB7 || c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x206F) || (c >= 0x2100 && c <= 0x218F)
        || (c >= 0x2460 && c <= 0x24FF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xFF00 && c <= 0xFFEF);
}

std::size_t unlikelyCharacters(std::string_view utf8)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < utf8.size();)
        if (!likelyInChineseText(nextCodePoint(utf8, pos)))
            ++count;
    return count;
}

// AUTO: the program sends GBK, and GBK text is often valid UTF-8 as well
// (C8 AB, 全, reads as UTF-8 "\u022B"). UTF-8 wins only with its byte order
// mark, when the bytes are not GB18030, or when it reads as fewer odd
// characters than GB18030 does (UTF-8 Chinese read as GB18030 turns into
// kana, private-use and rare characters).
bool readsBetterAsUtf8(std::string_view bytes, bool isGb18030, const std::string& gb18030)
{
    return isValidUtf8(bytes)
        && (!isGb18030 || bytes.starts_with(kByteOrderMark) || unlikelyCharacters(bytes) < unlikelyCharacters(gb18030));
}

bool decodeAuto(std::string_view bytes, std::string& out)
{
    std::string gb18030;
    const bool isGb18030 = convert(bytes, "GB18030", gb18030);
    if (readsBetterAsUtf8(bytes, isGb18030, gb18030)) {
        out.assign(bytes);
        return true;
    }
    if (!isGb18030)
        return false;
    out = std::move(gb18030);
    return true;
}

// Where each character of the UTF-8 that bytes (valid in from) become came
// from: every character is converted on its own, so that the map holds
// whatever lengths the encoding gives its characters.
SourceMap characterMap(std::string_view bytes, const char* from)
{
    SourceMap map;
    const iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return map;
    std::size_t made = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        map.add(made, pos);
        std::size_t length = 1;
        std::size_t produced = 0;
        for (std::size_t tried = 1; tried <= 4 && pos + tried <= bytes.size(); ++tried) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char buffer[32];
            char* in = const_cast<char*>(bytes.data() + pos);
            std::size_t inLeft = tried;
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
                length = tried;
                produced = sizeof buffer - outLeft;
                break;
            }
        }
        pos += length;
        made += produced;
    }
    iconv_close(cd);
    map.finish(made, bytes.size());
    return map;
}

} // namespace

TextEncoding autoEncoding(std::string_view bytes)
{
    std::string gb18030;
    const bool isGb18030 = convert(bytes, "GB18030", gb18030);
    return readsBetterAsUtf8(bytes, isGb18030, gb18030) ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

int decodeText(std::string_view bytes, TextEncoding encoding, std::string& utf8, SourceMap* map)
{
    std::string decoded;
    // Which decoding was taken, for the map: UTF-8 is copied as it is.
    const char* decodedFrom = "UTF-8";
    if (encoding == TextEncoding::Auto) {
        if (!decodeAuto(bytes, decoded))
            return MSC_ERROR_TEXT_ENCODING;
        if (decoded != bytes)
            decodedFrom = "GB18030";
    } else if (encoding == TextEncoding::Utf8) {
        if (!isValidUtf8(bytes))
            return MSC_ERROR_TEXT_ENCODING;
        decoded.assign(bytes);
    } else {
        if (encoding == TextEncoding::Utf16Le && bytes.size() % 2 != 0)
            return MSC_ERROR_TEXT_ENCODING;
        if (!convert(bytes, iconvName(encoding), decoded))
            return MSC_ERROR_TEXT_ENCODING;
        decodedFrom = iconvName(encoding);
    }
    const std::size_t mark = decoded.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (map) {
        const SourceMap whole =
            std::string_view(decodedFrom) == "UTF-8" ? SourceMap::copied(bytes) : characterMap(bytes, decodedFrom);
        *map = SourceMap::copied(std::string_view(decoded).substr(mark), mark).then(whole);
    }
    decoded.erase(0, mark);
    std::replace(decoded.begin(), decoded.end(), '\0', ' ');
    utf8 = std::move(decoded);
    return MSC_OK;
}

} // namespace msc
