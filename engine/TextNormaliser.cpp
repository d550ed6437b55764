#include "TextNormaliser.h"

#include "NormaliserText.h"
#include "NumberReader.h"
#include "Punctuation.h"
#include "Utf8.h"

namespace msc {

namespace {

// Full-width ASCII forms as ASCII. The Chinese punctuation among them stays,
// and so, inside SSML, does whatever would turn into markup.
char32_t halfWidth(char32_t c, bool markup)
{
    if (c == U'￥')
        return U'¥';
    if (c < 0xFF01 || c > 0xFF5E)
        return c;
    switch (c) {
    case U'！':
    case U'（':
    case U'）':
    case U'，':
    case U'：':
    case U'；':
    case U'？':
        return c;
    case U'＜':
    case U'＞':
    case U'＆':
    case U'＂':
    case U'＇':
        if (markup)
            return c;
        break;
    default:
        break;
    }
    return c - 0xFEE0;
}

Text decode(std::string_view utf8, bool markup)
{
    Text out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        out += halfWidth(nextCodePoint(utf8, pos), markup);
    return out;
}

std::string encode(TextView text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (const char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// English voices: espeak-ng reads the numbers; only the spelled runs are set apart.
Text readEnglish(TextView in, NumberReading reading)
{
    if (reading != NumberReading::Digits && reading != NumberReading::DigitsFirst)
        return Text(in);
    Text out;
    std::size_t pos = 0;
    while (pos < in.size()) {
        if (!isDigit(in[pos])) {
            out += in[pos++];
            continue;
        }
        std::size_t end = pos;
        while (end < in.size() && isDigit(in[end]))
            ++end;
        const std::size_t length = end - pos;
        const bool spell = length > 1 && (reading == NumberReading::Digits || length > 4 || in[pos] == '0');
        for (std::size_t i = pos; i < end; ++i) {
            if (spell && i > pos)
                out += ' ';
            out += in[i];
        }
        pos = end;
    }
    return out;
}

} // namespace

NumberReading numberReadingFrom(int rdn)
{
    return rdn >= 0 && rdn <= 3 ? static_cast<NumberReading>(rdn) : NumberReading::ValueFirst;
}

std::string normaliseText(std::string_view utf8, Script language, NumberReading reading, bool markup)
{
    const Text text = decode(utf8, markup);
    if (language == Script::Latin)
        return encode(readEnglish(text, reading));
    return encode(punctuateChinese(readNumbers(text, reading), markup));
}

} // namespace msc
