#include "app/TextFileImport.h"

#include "app/Logging.h"
#include "net/CodePages.h"
#include "platform/FileReader.h"
#include "platform/SystemErrorText.h"
#include "platform/TextCodec.h"
#include "platform/TextEncodingDetection.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

// Far more than the text box holds in any encoding, so that the amount a cut removes can be told, and
// still little enough that a huge file is never read whole.
constexpr size_t kImportReadLimit = size_t(1) << 20;
std::string utf16ToGbk(std::string_view bytes, bool bigEndian)
{
    std::string little(bytes.substr(0, bytes.size() & ~size_t{1}));
    if (bigEndian)
        for (size_t i = 0; i + 1 < little.size(); i += 2)
            std::swap(little[i], little[i + 1]);
    return convert(little, Encoding::Utf16Le, Encoding::Gbk, Unmappable::Replace).value_or(std::string());
}

} // namespace

std::string importedText(std::string_view bytes, bool wholeFile)
{
    const DetectedEncoding detected = DetectTextEncoding(bytes, wholeFile);
    bytes.remove_prefix(detected.markBytes);
    switch (detected.kind) {
    case DetectedEncoding::Kind::Utf16Le:
    case DetectedEncoding::Kind::Utf16Be:
        return std::string(UpToTextEnd(utf16ToGbk(bytes, detected.kind == DetectedEncoding::Kind::Utf16Be)));
    case DetectedEncoding::Kind::Utf8:
    case DetectedEncoding::Kind::Gbk:
        break;
    }
    std::string_view text = UpToTextEnd(bytes);
    const bool utf8Text = detected.kind == DetectedEncoding::Kind::Utf8;
    // A read cut at the limit may end inside a character; the rest of it is not needed.
    if (!wholeFile && text.size() == bytes.size())
        text = text.substr(0, completeCharactersLength(text, utf8Text ? Encoding::Utf8 : Encoding::Gbk));
    return utf8Text ? Utf8BytesToGbk(text) : std::string(text);
}

TextFileContent loadTextFile(const std::filesystem::path& path)
{
    TextFileContent content;
    FileReadResult file = ReadRegularFile(path, kImportReadLimit);
    if (!file) {
        qCDebug(lcApp).noquote() << "text file not imported:" << file.reason.c_str();
        content.failure = file.error == EINVAL ? gbk("不是普通文件") : systemErrorText(file.error);
        return content;
    }
    content.read = true;
    content.whole = !file.cut;
    content.text = importedText(*file.bytes, content.whole);
    return content;
}
