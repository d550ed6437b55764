/*
 * Normalises UTF-8 text for speaking. decode folds full-width ASCII forms to ASCII. For Latin
 * text, readEnglish only spaces out digit runs that are to be spelled. Otherwise readNumbers and
 * punctuateChinese rewrite the text. encode turns the result back into UTF-8. Each stage fills its
 * own SourceMap, and the maps are chained from output bytes back to input bytes.
 */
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
    // U+FFE5 lies outside the FF01–FF5E block and is mapped on its own.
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
        // In SSML these stay full-width, so text cannot turn into tags or references.
        if (markup)
            return c;
        break;
    default:
        break;
    }
    // The block mirrors ASCII at offset 0xFEE0: Ａ U+FF21 minus 0xFEE0 gives 0x41, 'A'.
    return c - 0xFEE0;
}

// map, when given, receives the characters' places in utf8.
Text decode(std::string_view utf8, bool markup, SourceMap* map)
{
    Text out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (map)
            map->add(out.size(), pos);
        out += halfWidth(nextCodePoint(utf8, pos), markup);
    }
    if (map)
        map->finish(out.size(), utf8.size());
    return out;
}

// map, when given, receives the bytes' characters in text.
std::string encode(TextView text, SourceMap* map)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (map)
            map->add(out.size(), i);
        appendUtf8(out, text[i]);
    }
    if (map)
        map->finish(out.size(), text.size());
    return out;
}

// English voices: espeak-ng reads the numbers; only the spelled runs are set apart.
Text readEnglish(TextView in, NumberReading reading, SourceMap& map)
{
    Text out;
    std::size_t pos = 0;
    const bool spelling = reading == NumberReading::Digits || reading == NumberReading::DigitsFirst;
    while (pos < in.size()) {
        map.add(out.size(), pos);
        if (!spelling || !isDigit(in[pos])) {
            out += in[pos++];
            continue;
        }
        std::size_t end = pos;
        while (end < in.size() && isDigit(in[end]))
            ++end;
        const std::size_t length = end - pos;
        // Digits spells every run of two or more digits. DigitsFirst spells only runs longer than
        // four or starting with 0: "2024" stays, while "12345" and "007" become "1 2 3 4 5" and "0
        // 0 7".
        const bool spell = length > 1 && (reading == NumberReading::Digits || length > 4 || in[pos] == '0');
        for (std::size_t i = pos; i < end; ++i) {
            if (spell && i > pos)
                out += ' ';
            out += in[i];
        }
        pos = end;
    }
    map.finish(out.size(), in.size());
    return out;
}

} // namespace

NumberReading numberReadingFrom(int rdn)
{
    // Values outside 0..3 fall back to ValueFirst.
    return rdn >= 0 && rdn <= 3 ? static_cast<NumberReading>(rdn) : NumberReading::ValueFirst;
}

std::string normaliseText(std::string_view utf8, Script language, NumberReading reading, bool markup, SourceMap* map)
{
    SourceMap decoded, read, punctuated, encoded;
    SourceMap* const wanted = map ? &decoded : nullptr;
    const Text text = decode(utf8, markup, wanted);
    std::string out;
    if (language == Script::Latin) {
        out = encode(readEnglish(text, reading, read), map ? &encoded : nullptr);
    } else {
        const Text numbers = readNumbers(text, reading, map ? &read : nullptr);
        out = encode(punctuateChinese(numbers, markup, map ? &punctuated : nullptr), map ? &encoded : nullptr);
        // encoded then maps output bytes to the positions in numbers.
        encoded = encoded.then(punctuated);
    }
    // The chain runs output bytes → read text → decoded characters → input bytes.
    if (map)
        *map = encoded.then(read).then(decoded);
    return out;
}

} // namespace msc
