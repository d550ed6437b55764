// The QTTSSessionBegin parameter string parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SessionParams.h"
#include "fuzz/FuzzCheck.h"
#include "msc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    msc::SessionParams params;
    if (msc::parseSessionParams(text, params) == MSC_OK) {
        // A parsed string always names a voice and values in range.
        check(params.voice && params.speed >= 0 && params.speed <= 4 && params.volume >= 0 && params.volume <= 4
              && params.background >= 0 && params.background <= 11 && params.numberReading >= 0
              && params.numberReading <= 3 && (params.sampleRate == 8000 || params.sampleRate == 16000));
    }
    return 0;
}
