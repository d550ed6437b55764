#include "app/TextFileImport.h"

#include "net/CodePages.h"
#include "platform/FileReader.h"
#include "platform/SystemErrorText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

// Far more than the text box holds in any encoding, so that the amount a cut removes can be told, and
// still little enough that a huge file is never read whole.
constexpr size_t kImportReadLimit = size_t(1) << 20;
// How much of a file without a byte-order mark is looked at to tell UTF-16.
constexpr size_t kUtf16SampleUnits = 4096;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string_view upToTextEnd(std::string_view text)
{
    return text.substr(0, std::min(text.find_first_of(std::string_view("\0\x1A", 2)), text.size()));
}

std::string utf16ToGbk(std::string_view bytes, bool bigEndian)
{
    std::string little(bytes.substr(0, bytes.size() & ~size_t{1}));
    if (bigEndian)
        for (size_t i = 0; i + 1 < little.size(); i += 2)
            std::swap(little[i], little[i + 1]);
    return convert(little, Encoding::Utf16Le, Encoding::Gbk, Unmappable::Replace).value_or(std::string());
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A read cut at the limit may end inside a UTF-8 character; the rest of it is not needed.
std::string_view withoutCutCharacter(std::string_view text)
{
    size_t start = text.size();
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            start = text.size() - back;
            break;
        }
    }
    if (start == text.size())
        return text;
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.size() - start < length ? text.substr(0, start) : text;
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

} // namespace

std::string importedText(std::string_view bytes, bool wholeFile)
{
    if (startsWith(bytes, kUtf16LeMark))
        return std::string(upToTextEnd(utf16ToGbk(bytes.substr(2), false)));
    if (startsWith(bytes, kUtf16BeMark))
        return std::string(upToTextEnd(utf16ToGbk(bytes.substr(2), true)));
    const bool marked = startsWith(bytes, kUtf8Mark);
    if (marked)
        bytes.remove_prefix(kUtf8Mark.size());
    // UTF-8 without a NUL is never taken for UTF-16: an ASCII text reads as Chinese in pairs.
    if (!marked
        && (bytes.find('\0') != std::string_view::npos || !isUtf8(wholeFile ? bytes : withoutCutCharacter(bytes))))
        if (const std::optional<bool> bigEndian = unmarkedUtf16(bytes))
            return std::string(upToTextEnd(utf16ToGbk(bytes, *bigEndian)));
    // In UTF-8 and GBK alike a 0x00 or 0x1A byte is only ever that character, so the end can be found
    // before the encoding is decided.
    std::string_view text = upToTextEnd(bytes);
    if (!wholeFile && text.size() == bytes.size())
        text = withoutCutCharacter(text);
    if (marked || isUtf8(text))
        return Utf8BytesToGbk(text);
    return std::string(text);
}

TextFileContent loadTextFile(const std::filesystem::path& path)
{
    TextFileContent content;
    FileReadResult file = ReadRegularFile(path, kImportReadLimit);
    if (!file) {
        content.failure = file.error == EINVAL ? gbk("不是普通文件") : systemErrorText(file.error);
        return content;
    }
    content.read = true;
    content.whole = !file.cut;
    content.text = importedText(*file.bytes, content.whole);
    return content;
}
