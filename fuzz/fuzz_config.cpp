// The QTTSInit configuration string parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "EngineConfig.h"
#include "fuzz/FuzzCheck.h"

// Parses arbitrary bytes with msc::parseEngineConfig and traps unless the parse fails or gives a
// maxTextSize from 1 up to 1u << 20 (1,048,576) bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto config = msc::parseEngineConfig(text);
    check(!config || (config->maxTextSize > 0 && config->maxTextSize <= (1u << 20)));
    return 0;
}
