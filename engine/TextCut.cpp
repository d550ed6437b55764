#include "TextCut.h"

#include <iconv.h>

#include <algorithm>
#include <string>

#include "CharClass.h"
#include "MandarinReader.h"
#include "TextDecoder.h"
#include "Utf8.h"

namespace msc {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool between(unsigned char b, unsigned char low, unsigned char high)
{
    return b >= low && b <= high;
}

// The length of the UTF-8 character at pos and its code point; 0 when the
// bytes end inside it, 1 with U+FFFD for a byte that starts no character.
std::size_t utf8Character(std::string_view bytes, std::size_t pos, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const std::size_t length = lead < 0x80 ? 1
        : between(lead, 0xC2, 0xDF)        ? 2
        : between(lead, 0xE0, 0xEF)        ? 3
        : between(lead, 0xF0, 0xF4)        ? 4
                                           : 0;
    if (length == 0) {
        c = kReplacement;
        return 1;
    }
    if (pos + length > bytes.size()) {
        for (std::size_t i = pos + 1; i < bytes.size(); ++i)
            if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                c = kReplacement;
                return 1;
            }
        return 0;
    }
    if (!isValidUtf8(bytes.substr(pos, length))) {
        c = kReplacement;
        return 1;
    }
    std::size_t at = pos;
    c = nextCodePoint(bytes, at);
    return length;
}

std::size_t utf16Character(std::string_view bytes, std::size_t pos, char32_t& c)
{
    if (pos + 2 > bytes.size())
        return 0;
    const auto unit = [&](std::size_t at) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[at])
                                     | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const char32_t first = unit(pos);
    if (first >= 0xD800 && first <= 0xDBFF) {
        if (pos + 4 > bytes.size())
            return 0;
        const char32_t second = unit(pos + 2);
        if (second >= 0xDC00 && second <= 0xDFFF) {
            c = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
            return 4;
        }
    }
    c = first >= 0xD800 && first <= 0xDFFF ? kReplacement : first;
    return 2;
}

// The byte length of the character at pos in GBK, GB18030 or BIG5 (c is left
// for the converter); 0 when the bytes end inside it, 1 with U+FFFD for a byte
// that starts no character.
std::size_t doubleByteCharacter(std::string_view bytes, std::size_t pos, bool big5, char32_t& c)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (!between(lead, 0x81, 0xFE)) {
        c = kReplacement;
        return 1;
    }
    if (pos + 2 > bytes.size())
        return 0;
    const unsigned char second = byte(pos + 1);
    if (!big5 && between(second, 0x30, 0x39)) {
        if (pos + 4 > bytes.size())
            return 0;
        if (between(byte(pos + 2), 0x81, 0xFE) && between(byte(pos + 3), 0x30, 0x39))
            return 4;
        c = kReplacement;
        return 1;
    }
    const bool trail = big5 ? between(second, 0x40, 0x7E) || between(second, 0xA1, 0xFE)
                            : between(second, 0x40, 0xFE) && second != 0x7F;
    if (!trail) {
        c = kReplacement;
        return 1;
    }
    return 2;
}

class CodePointReader {
public:
    explicit CodePointReader(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    ~CodePointReader()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    CodePointReader(const CodePointReader&) = delete;
    CodePointReader& operator=(const CodePointReader&) = delete;

    char32_t read(std::string_view character)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return kReplacement;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        unsigned char out[8] = {};
        char* in = const_cast<char*>(character.data());
        std::size_t inLeft = character.size();
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 4)
            return kReplacement;
        return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24);
    }

private:
    iconv_t cd_;
};

bool oneOf(char32_t c, std::u32string_view set)
{
    return set.find(c) != std::u32string_view::npos;
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == 0x3000;
}

bool isAlnum(char32_t c)
{
    const CharClass kind = classify(c);
    return kind == CharClass::Digit || kind == CharClass::Latin;
}

// Marks after which a piece may end, as they end sentences and clauses.
constexpr std::u32string_view kSentenceEnds = U"。！？!?…．.\n";
constexpr std::u32string_view kClauseEnds = U"，、；：,;:";
// What may follow such a mark and still belong to it.
constexpr std::u32string_view kClosers = U"”’」』）)】》〉\"'";
// Signs that join digits and letters on both sides into one thing to read (3.14, 12:30, A/B).
constexpr std::u32string_view kJoiners = U".,:/-'_";

enum class Cut { None, Any, Word, Clause, Sentence };

class Boundaries {
public:
    Boundaries(const std::vector<EncodedChar>& chars, bool ssml) : chars_(chars), markup_(chars.size() + 1, false)
    {
        if (!ssml)
            return;
        // A boundary inside a tag or a character reference would split the markup between pieces.
        bool inTag = false;
        std::size_t referenceFrom = 0;
        bool inReference = false;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i].c;
            if (inTag || inReference)
                markup_[i] = true;
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (c == '&' && !inTag) {
                inReference = true;
                referenceFrom = i;
            } else if (inReference && (c == ';' || i - referenceFrom > 12))
                inReference = false;
        }
    }

    // The best kind of cut at boundary k (between chars k-1 and k), words aside.
    Cut kind(std::size_t k) const
    {
        if (markup_[k])
            return Cut::None;
        const char32_t next = k < chars_.size() ? chars_[k].c : 0;
        if (oneOf(next, kClosers) || oneOf(next, kSentenceEnds) || oneOf(next, kClauseEnds))
            return joined(k) ? Cut::Any : Cut::Word;
        // Back over blanks and closing marks to the mark they follow.
        std::size_t j = k;
        while (j > 0 && (isBlank(chars_[j - 1].c) || oneOf(chars_[j - 1].c, kClosers)))
            --j;
        if (j > 0) {
            const char32_t mark = chars_[j - 1].c;
            // An ASCII mark ends something only where no letter or digit follows it at once (3.14, e.g.).
            const bool ascii = mark < 0x80 && mark != '\n';
            const bool ends = !ascii || j == chars_.size() || !isAlnum(chars_[j].c);
            if (ends && oneOf(mark, kSentenceEnds))
                return Cut::Sentence;
            if (ends && oneOf(mark, kClauseEnds))
                return Cut::Clause;
        }
        return joined(k) ? Cut::Any : Cut::Word;
    }

private:
    // Whether boundary k lies inside one run of digits and letters, signs between them included.
    bool joined(std::size_t k) const
    {
        const auto at = [&](std::ptrdiff_t i) {
            return i >= 0 && static_cast<std::size_t>(i) < chars_.size() ? chars_[static_cast<std::size_t>(i)].c
                                                                         : char32_t(0);
        };
        const auto i = static_cast<std::ptrdiff_t>(k);
        const char32_t before = at(i - 1), after = at(i);
        if (isAlnum(before) && isAlnum(after))
            return true;
        if (isAlnum(before) && oneOf(after, kJoiners) && isAlnum(at(i + 1)))
            return true;
        return oneOf(before, kJoiners) && isAlnum(at(i - 2)) && isAlnum(after);
    }

    const std::vector<EncodedChar>& chars_;
    std::vector<bool> markup_;
};

} // namespace

std::vector<EncodedChar> encodedCharacters(std::string_view bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Auto)
        encoding = autoEncoding(bytes);
    const bool big5 = encoding == TextEncoding::Big5;
    const bool doubleByte = encoding == TextEncoding::Gbk || encoding == TextEncoding::Gb18030 || big5;
    CodePointReader codePoints(big5 ? "BIG5" : "GB18030");
    std::vector<EncodedChar> chars;
    for (std::size_t pos = 0; pos < bytes.size();) {
        char32_t c = kReplacement;
        std::size_t length = 0;
        if (encoding == TextEncoding::Utf8)
            length = utf8Character(bytes, pos, c);
        else if (encoding == TextEncoding::Utf16Le)
            length = utf16Character(bytes, pos, c);
        else if (doubleByte) {
            length = doubleByteCharacter(bytes, pos, big5, c);
            if (length > 1)
                c = codePoints.read(bytes.substr(pos, length));
        }
        if (length == 0)
            break;
        chars.push_back({pos, pos + length, c});
        pos += length;
    }
    return chars;
}

std::size_t textCut(std::string_view bytes, TextEncoding encoding, bool ssml, std::size_t maxBytes,
                    const MandarinReader* reader)
{
    if (bytes.size() <= maxBytes)
        return bytes.size();
    const std::vector<EncodedChar> chars =
        encodedCharacters(bytes.substr(0, std::min(bytes.size(), maxBytes + kCutLookahead)), encoding);
    // The boundaries that a piece of at most maxBytes may end at: 1..last.
    std::size_t last = 0;
    while (last < chars.size() && chars[last].to <= maxBytes)
        ++last;
    if (last == 0)
        return std::min(bytes.size(), maxBytes);

    const Boundaries boundaries(chars, ssml);
    std::vector<Cut> kinds(last + 1, Cut::None);
    for (std::size_t k = 1; k <= last; ++k)
        kinds[k] = boundaries.kind(k);
    for (const Cut wanted : {Cut::Sentence, Cut::Clause}) {
        for (std::size_t k = last; k >= 1; --k)
            if (kinds[k] == wanted)
                return chars[k - 1].to;
    }

    // Word boundaries: no cut inside a word of the lexicons.
    std::vector<bool> insideWord(chars.size() + 1, false);
    if (reader) {
        std::string utf8;
        std::vector<std::size_t> utf8Start; // of each character, and the end
        for (const EncodedChar& c : chars) {
            utf8Start.push_back(utf8.size());
            appendUtf8(utf8, c.c);
        }
        utf8Start.push_back(utf8.size());
        for (const MandarinWord& word : reader->words(utf8)) {
            const auto from = std::lower_bound(utf8Start.begin(), utf8Start.end(), word.from) - utf8Start.begin();
            const auto to = std::lower_bound(utf8Start.begin(), utf8Start.end(), word.to) - utf8Start.begin();
            for (auto k = from + 1; k < to; ++k)
                insideWord[static_cast<std::size_t>(k)] = true;
        }
    }
    for (std::size_t k = last; k >= 1; --k)
        if (kinds[k] == Cut::Word && !insideWord[k])
            return chars[k - 1].to;
    for (std::size_t k = last; k >= 1; --k)
        if (kinds[k] != Cut::None)
            return chars[k - 1].to;
    return chars[last - 1].to;
}

} // namespace msc
