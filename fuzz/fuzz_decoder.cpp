// The text decoder: the first byte picks the encoding, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextDecoder.h"
#include "Utf8.h"
#include "fuzz/FuzzCheck.h"
#include "msc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto encoding = static_cast<msc::TextEncoding>(data[0] % 6);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string utf8;
    msc::SourceMap map;
    if (msc::decodeText(bytes, encoding, utf8, &map) == MSC_OK) {
        // What goes on to the speech back end is valid UTF-8 without a NUL.
        check(msc::isValidUtf8(utf8) && utf8.find('\0') == std::string::npos);
        // Its characters come from the bytes in order, the whole text from all of them.
        for (std::size_t at = 1; at <= utf8.size(); ++at)
            check(map.at(at - 1) <= map.at(at) && map.at(at) <= bytes.size());
        check(map.at(utf8.size()) == bytes.size());
    }
    return 0;
}
