// The whole session path through the six functions and espeak-ng. The first
// bytes pick the voice, encoding, text type and number reading; the rest is
// the text. Every session must end with its audio complete or a clear error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "VoiceTable.h"
#include "fuzz/FuzzCheck.h"
#include "msc.h"

namespace {

constexpr const char* kConfig =
    "server_url=tts.invalid/index.htm,appid=5a1b2c3d,timeout=10000,coding_libs=speex.dll,max_text_size=2048";
constexpr const char* kEncodings[] = {"AUTO", "GB2312", "GBK", "BIG5", "UNICODE", "GB18030", "UTF8"};
constexpr std::size_t kHeader = 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (QTTSInit(kConfig) != MSC_OK)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= kHeader)
        return 0;
    const auto voices = msc::allVoices();
    const msc::VoiceProfile& voice = voices[data[0] % voices.size()];
    std::string params = "ssm=1,vcn=" + std::string(voice.code)
        + ",spd=medium,vol=" + (data[3] & 1 ? "x-loud" : "medium") + ",ttp=" + (data[2] & 1 ? "ssml" : "text") + ",tte="
        + kEncodings[data[1] % 7] + ",bgs=0,aue=speex;7,auf=audio/L16;rate=" + (data[3] & 2 ? "8000" : "16000")
        + ",rdn=" + std::to_string((data[2] >> 1) % 4) + ",emot=sad";
    int error = MSC_OK;
    const char* id = QTTSSessionBegin(params.c_str(), &error);
    check(id && error == MSC_OK);
    const std::string session = id;
    const std::string_view text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    const int put = QTTSTextPut(session.c_str(), text.data(), static_cast<unsigned>(text.size()), "");
    if (put == MSC_OK) {
        int status = MSC_STATUS_MORE;
        std::size_t bytes = 0;
        while (status != MSC_STATUS_DONE) {
            unsigned length = 0;
            error = MSC_OK;
            const void* audio = QTTSAudioGet(session.c_str(), &length, &status, &error);
            if (error != MSC_OK)
                break;
            if (audio)
                bytes += length;
            // 2048 bytes of text never make more than a few minutes of speech.
            check(bytes <= 16000u * 2 * 60 * 20);
        }
        check(error == MSC_OK);
    } else {
        check(put == MSC_ERROR_TEXT_ENCODING || put == MSC_ERROR_TEXT_TOO_LONG || put == MSC_ERROR_INVALID_PARAMETER);
    }
    QTTSSessionEnd(session.c_str(), "");
    return 0;
}
