#include "net/CodePages.h"

#include "platform/AsciiText.h"
#include "platform/TextCodec.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

std::optional<Encoding> encodingOf(int codePage)
{
    // Any code page not listed here has no encoding, and both public converters then return an
    // empty result.
    switch (codePage) {
    case CodePage::Gbk:
        return Encoding::Gbk;
    case CodePage::Big5:
        return Encoding::Big5;
    case CodePage::Utf16Le:
        return Encoding::Utf16Le;
    case CodePage::Gb18030:
        return Encoding::Gb18030;
    case CodePage::Utf8:
        return Encoding::Utf8;
    }
    return std::nullopt;
}

std::u16string unitsFromLe(std::string_view bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                         | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return units;
}

std::string unitsToLe(std::u16string_view units)
{
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Low byte first, the reverse of unitsFromLe.
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

std::u16string_view upToZeroUnit(std::u16string_view units)
{
    return units.substr(0, std::min(units.find(u'\0'), units.size()));
}

std::string_view upToNul(std::string_view text, int codePage)
{
    // In UTF-16LE a NUL ends the text only as a zero unit at an even offset: the bytes 'A',0,0,0
    // stop at 2, which keeps "A" and its high byte.
    if (codePage != CodePage::Utf16Le)
        return text.substr(0, std::min(text.find('\0'), text.size()));
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        if (text[i] == '\0' && text[i + 1] == '\0')
            return text.substr(0, i);
    // With no zero unit the whole text is kept, an odd last byte included.
    return text;
}

// Windows composes a base character and its combining marks before mapping to an
// ANSI code page; only such clusters are normalised, so that compatibility
// ideographs GBK holds keep their own codes.
QString composeMarkedClusters(const QString& text)
{
    QString composed;
    composed.reserve(text.size());
    // A cluster is one non-mark and the marks after it; marks at the very start form a cluster
    // from 0.
    qsizetype clusterStart = 0;
    bool clusterHasMark = false;
    // The first flush, at i = 0, covers an empty range and adds nothing.
    auto flush = [&](qsizetype end) {
        const QString cluster = text.mid(clusterStart, end - clusterStart);
        composed += clusterHasMark ? cluster.normalized(QString::NormalizationForm_C) : cluster;
    };
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = text.at(i).unicode();
        qsizetype length = 1;
        // An unpaired surrogate is taken on its own as one unit.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (QChar::isMark(codePoint)) {
            clusterHasMark = true;
        } else {
            flush(i);
            clusterStart = i;
            clusterHasMark = false;
        }
        i += length;
    }
    flush(text.size());
    return composed;
}

// One GBK character for one UTF-16 unit; empty when GBK lacks it or it is a surrogate.
std::string gbkUnitOrEmpty(char16_t unit)
{
    return convert(unitsToLe(std::u16string_view(&unit, 1)), Encoding::Utf16Le, Encoding::Gbk, Unmappable::Fail)
        .value_or(std::string());
}

bool isHexDigit(char c)
{
    return hexDigitValue(c) >= 0;
}

} // namespace

std::u16string MultiByteToUtf16(std::string_view text, int codePage)
{
    const std::optional<Encoding> encoding = encodingOf(codePage);
    if (!encoding)
        return {};
    std::u16string units = unitsFromLe(
        convert(upToNul(text, codePage), *encoding, Encoding::Utf16Le, Unmappable::Replace).value_or(std::string()));
    // A terminating zero unit is added even to an empty conversion; an unknown code page returns
    // early, without one.
    units.push_back(u'\0');
    return units;
}

std::string Utf16ToMultiByte(std::u16string_view units, int codePage)
{
    const std::optional<Encoding> encoding = encodingOf(codePage);
    if (!encoding)
        return {};
    return convert(unitsToLe(upToZeroUnit(units)), Encoding::Utf16Le, *encoding, Unmappable::Replace)
        .value_or(std::string());
}

std::string GbkToUtf8(std::string_view gbkText)
{
    return utf8(upToNul(gbkText, CodePage::Gbk));
}

std::string Utf8ToGbk(std::string_view utf8Bytes)
{
    // The target is GB18030 with Fail; when convert gives no value, the result is empty. Otherwise
    // it is cut at its first NUL.
    std::string text = convert(utf8Bytes, Encoding::Utf8, Encoding::Gb18030, Unmappable::Fail).value_or(std::string());
    text.resize(std::min(text.find('\0'), text.size()));
    return text;
}

std::string Utf8BytesToGbk(std::string_view utf8Bytes)
{
    // Converting UTF-8 to UTF-8 with Replace turns ill-formed sequences into replacement
    // characters before QString reads the bytes.
    const std::string wellFormed =
        convert(utf8Bytes, Encoding::Utf8, Encoding::Utf8, Unmappable::Replace).value_or(std::string());
    return fromQString(
        composeMarkedClusters(QString::fromUtf8(wellFormed.data(), static_cast<qsizetype>(wellFormed.size()))));
}

std::string UnescapeUnicode(std::string_view input)
{
    std::string text(input);
    if (text.find("&#x") != std::string::npos) {
        replaceAll(text, "&#x", "\\u");
        replaceAll(text, ";", "");
    }

    // One pass from left to right: what a replacement produces is not read again.
    std::unordered_map<char16_t, std::string> replacements;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // An escape needs a backslash, then 'u' or 'U' (| 0x20 folds the case), then four hex
        // digits; i + 5 < size makes sure all six characters exist.
        const bool isEscape = text[i] == '\\' && i + 5 < text.size() && (text[i + 1] | 0x20) == 'u'
            && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                           text.begin() + static_cast<std::ptrdiff_t>(i) + 6, isHexDigit);
        if (!isEscape) {
            out.push_back(text[i++]);
            continue;
        }
        char16_t unit = 0;
        for (size_t k = i + 2; k < i + 6; ++k)
            unit = static_cast<char16_t>(unit << 4 | hexDigitValue(text[k]));
        // Each distinct unit is converted once, and repeats reuse the stored text.
        auto known = replacements.find(unit);
        if (known == replacements.end()) {
            // A text holds no NUL, so U+0000 has no text either.
            std::string gbkText = unit == 0 ? std::string() : gbkUnitOrEmpty(unit);
            known = replacements.emplace(unit, std::move(gbkText)).first;
        }
        out += known->second;
        i += 6;
    }
    return out;
}
