#include "platform/TextCodec.h"

#include <QString>

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

class Converter {
public:
    Converter(const char* from, const char* to) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Appends the conversion of the whole input; false, with nothing appended, when iconv
    // refuses some of it (without saying where).
    bool run(std::string_view in, std::string& out)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr); // a fresh start after a refusal
        const size_t kept = out.size();
        char buffer[4096];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            size_t srcLeft = in.size();
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(handle_, &src, &srcLeft, &dst, &dstLeft);
            const int err = rc == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            in.remove_prefix(in.size() - srcLeft);
            if (err != 0 && err != E2BIG) {
                out.resize(kept);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t handle_;
};

const char* iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Gbk:
        return "GBK";
    case Encoding::Gb18030:
        return "GB18030";
    case Encoding::Big5:
        return "BIG5";
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf16Le:
        return "UTF-16LE";
    }
    return nullptr;
}

std::string_view standIn(Encoding target)
{
    switch (target) {
    case Encoding::Utf8:
        return "\xEF\xBF\xBD";
    case Encoding::Utf16Le:
        return std::string_view("\xFD\xFF", 2);
    default:
        return "?";
    }
}

bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

struct Character {
    size_t begin;
    size_t end;
    bool wellFormed; // framed completely; iconv may still lack a mapping for it
};

// The character that starts at pos, as UTF-8 frames it. A broken sequence is framed as its
// longest well-formed start, so that it costs one stand-in and the byte that broke it is read
// again as the start of the next character.
Character utf8Character(std::string_view bytes, size_t pos)
{
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80)
        return {pos, pos + 1, true};
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {pos, pos + 1, false};
    }
    size_t taken = 1;
    while (taken < length && pos + taken < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[pos + taken]);
        if (!inRange(next, low, high))
            break;
        low = 0x80;
        high = 0xBF;
        ++taken;
    }
    return {pos, pos + taken, taken == length};
}

// Lead-byte code pages: a byte below 0x80 alone (and GBK's euro sign 0x80), a lead 0x81-0xFE
// with a trail 0x40-0xFE (not 0x7F), or, in the GB18030 family, lead digit lead digit.
Character doubleByteCharacter(std::string_view bytes, size_t pos, bool fourByteForms)
{
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80)
        return {pos, pos + 1, true};
    if (!inRange(lead, 0x81, 0xFE) || pos + 1 >= bytes.size())
        return {pos, pos + 1, lead == 0x80};
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    if (fourByteForms && inRange(second, 0x30, 0x39) && pos + 3 < bytes.size()
        && inRange(static_cast<unsigned char>(bytes[pos + 2]), 0x81, 0xFE)
        && inRange(static_cast<unsigned char>(bytes[pos + 3]), 0x30, 0x39))
        return {pos, pos + 4, true};
    if (second >= 0x40 && second != 0x7F && second != 0xFF)
        return {pos, pos + 2, true};
    return {pos, pos + 1, false};
}

// Little-endian units: a surrogate pair is one character, a lone surrogate and an odd last byte
// are malformed.
Character utf16LeCharacter(std::string_view bytes, size_t pos)
{
    if (pos + 1 >= bytes.size())
        return {pos, pos + 1, false};
    auto unitAt = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])
                                     | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const unsigned unit = unitAt(pos);
    if (unit >= 0xD800 && unit <= 0xDBFF && pos + 3 < bytes.size()) {
        const unsigned next = unitAt(pos + 2);
        if (next >= 0xDC00 && next <= 0xDFFF)
            return {pos, pos + 4, true};
    }
    return {pos, pos + 2, unit < 0xD800 || unit > 0xDFFF};
}

Character characterAt(Encoding encoding, std::string_view bytes, size_t pos)
{
    switch (encoding) {
    case Encoding::Utf8:
        return utf8Character(bytes, pos);
    case Encoding::Utf16Le:
        return utf16LeCharacter(bytes, pos);
    case Encoding::Big5:
        return doubleByteCharacter(bytes, pos, false);
    default:
        return doubleByteCharacter(bytes, pos, true);
    }
}

} // namespace

std::optional<std::string> convert(std::string_view bytes, Encoding from, Encoding to, Unmappable rule)
{
    Converter whole(iconvName(from), iconvName(to));
    if (!whole.ok())
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 2);
    if (whole.run(bytes, out))
        return out;

    // The slow path once iconv has refused the whole input. Malformed characters get their
    // stand-in without asking iconv; each run of well-formed ones is converted at once and,
    // should iconv lack a mapping inside it, halved along character boundaries until the
    // unmapped characters stand alone. GBK texts may carry what a conversion to GB18030 made of
    // characters GBK lacks, and the user-defined areas only GB18030 maps: GB18030 reads every
    // GBK pair as GBK does, and a lone character it refuses (the euro sign) is asked of GBK.
    Converter runs(iconvName(from == Encoding::Gbk ? Encoding::Gb18030 : from), iconvName(to));
    if (!runs.ok())
        return std::nullopt;
    std::vector<Character> characters;
    for (size_t pos = 0; pos < bytes.size();) {
        characters.push_back(characterAt(from, bytes, pos));
        pos = characters.back().end;
    }
    bool failed = false;
    auto piece = [&](const Character& first, const Character& last) {
        return bytes.substr(first.begin, last.end - first.begin);
    };
    auto standAlone = [&](const Character& character) {
        if (character.wellFormed && from == Encoding::Gbk && whole.run(piece(character, character), out))
            return;
        failed = true;
        out += standIn(to);
    };
    auto byHalves = [&](auto& self, size_t first, size_t last) -> void {
        if (first == last || runs.run(piece(characters[first], characters[last - 1]), out))
            return;
        if (last - first == 1) {
            standAlone(characters[first]);
            return;
        }
        const size_t middle = first + (last - first) / 2;
        self(self, first, middle);
        self(self, middle, last);
    };
    size_t runStart = 0;
    for (size_t i = 0; i < characters.size() && !(failed && rule == Unmappable::Fail); ++i) {
        if (characters[i].wellFormed)
            continue;
        byHalves(byHalves, runStart, i);
        standAlone(characters[i]);
        runStart = i + 1;
    }
    if (!(failed && rule == Unmappable::Fail))
        byHalves(byHalves, runStart, characters.size());
    if (failed && rule == Unmappable::Fail)
        return std::nullopt;
    return out;
}

size_t completeCharactersLength(std::string_view bytes, Encoding encoding)
{
    // The longest character of any of the encodings has four bytes.
    constexpr size_t kLongest = 4;
    for (size_t pos = 0; pos < bytes.size();) {
        const Character character = characterAt(encoding, bytes, pos);
        if (!character.wellFormed && pos + kLongest > bytes.size())
            return pos;
        pos = character.end;
    }
    return bytes.size();
}

std::string gbk(std::string_view utf8Text)
{
    return convert(utf8Text, Encoding::Utf8, Encoding::Gbk, Unmappable::Replace).value_or(std::string());
}

std::string utf8(std::string_view gbkText)
{
    return convert(gbkText, Encoding::Gbk, Encoding::Utf8, Unmappable::Replace).value_or(std::string());
}

QString toQString(std::string_view gbkText)
{
    const std::string text = utf8(gbkText);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string fromQString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return gbk(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}
