#include "app/TextFileImport.h"

#include "app/ProgramState.h"
#include "net/CodePages.h"
#include "platform/FileReader.h"
#include "platform/TextCodec.h"

namespace {

// Four bytes of UTF-8 may become one "?" in GBK, so this many bytes always fill the text box; reading no
// more keeps a huge file from being read whole.
constexpr size_t kImportReadLimit = ProgramState::TextLimit * 4 + 4;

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
    // In UTF-8 and GBK alike a 0x00 or 0x1A byte is only ever that character, so the end can be found
    // before the encoding is decided.
    std::string_view text = upToTextEnd(bytes);
    if (!wholeFile && text.size() == bytes.size())
        text = withoutCutCharacter(text);
    if (marked || isUtf8(text))
        return Utf8BytesToGbk(text);
    return std::string(text);
}

std::optional<std::string> importTextFile(const std::filesystem::path& path)
{
    const FileReadResult read = ReadRegularFile(path, kImportReadLimit);
    if (!read)
        return std::nullopt;
    return importedText(*read.bytes, !read.cut);
}
