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
    if (msc::decodeText(bytes, encoding, utf8) == MSC_OK) {
        // What goes on to the speech back end is valid UTF-8 without a NUL.
        check(msc::isValidUtf8(utf8) && utf8.find('\0') == std::string::npos);
    }
    return 0;
}
