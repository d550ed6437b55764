// The text normaliser: the first byte picks the number reading, the voice's
// language and whether the text is SSML content; the rest is the text, given
// as valid UTF-8 as the decoder hands it on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextNormaliser.h"
#include "Utf8.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::size_t count(std::string_view text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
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
    // Nothing left to change the second time.
    check(language != msc::Script::Han || msc::normaliseText(out, language, reading, markup) == out);
    return 0;
}
