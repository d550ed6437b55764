// The text normaliser: the first byte picks the number reading, the voice's
// language and whether the text is SSML content; the rest is the text, given
// as valid UTF-8 as the decoder hands it on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NormaliserText.h"
#include "TextNormaliser.h"
#include "Utf8.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::size_t count(std::string_view text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

enum class Side { None, Han, Latin };

Side sideOf(char32_t c)
{
    if (msc::isHan(c) || msc::isChinesePunctuation(c))
        return Side::Han;
    return msc::isLatinLetter(c) ? Side::Latin : Side::None;
}

// The signs espeak-ng says in English and the ASCII marks it does not pause
// on are left only where the English voice reads them: after a Latin letter,
// or, with no letter before, where no Chinese follows. A full stop before a
// letter (a file name) and an at sign before one (an address) stay.
bool noEnglishSignsInChinese(std::string_view utf8)
{
    std::u32string text;
    for (std::size_t pos = 0; pos < utf8.size();)
        text += msc::nextCodePoint(utf8, pos);
    std::vector<Side> ahead(text.size() + 1, Side::None);
    for (std::size_t i = text.size(); i-- > 0;)
        ahead[i] = sideOf(text[i]) != Side::None ? sideOf(text[i]) : ahead[i + 1];
    Side behind = Side::None;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
        const bool chinese = behind == Side::Han || (behind == Side::None && ahead[i + 1] == Side::Han);
        const bool kept = ((c == '.' || c == '@') && msc::isAsciiLetter(next)) || (c == '.' && msc::isDigit(next));
        if (chinese && !kept && std::u32string_view(U"/+=×÷*~#\\^`%,?!;:.").find(c) != std::u32string_view::npos)
            return false;
        if (sideOf(c) != Side::None)
            behind = sideOf(c);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto reading = static_cast<msc::NumberReading>(data[0] % 4);
    const auto language = (data[0] & 4) ? msc::Script::Latin : msc::Script::Han;
    const bool markup = (data[0] & 8) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!msc::isValidUtf8(text))
        return 0;
    const std::string out = msc::normaliseText(text, language, reading, markup);
    // Valid UTF-8, bounded growth, no NUL made.
    check(msc::isValidUtf8(out) && out.size() <= 16 * text.size() + 16);
    check(count(out, '\0') == count(text, '\0'));
    // No markup made inside SSML.
    check(!markup
          || (count(out, '<') == count(text, '<') && count(out, '&') == count(text, '&')
              && count(out, '>') == count(text, '>')));
    // A Chinese voice is given no ASCII digit.
    check(language != msc::Script::Han || out.find_first_of("0123456789") == std::string::npos);
    check(language != msc::Script::Han || noEnglishSignsInChinese(out));
    // Nothing left to change the second time.
    check(language != msc::Script::Han || msc::normaliseText(out, language, reading, markup) == out);
    return 0;
}
