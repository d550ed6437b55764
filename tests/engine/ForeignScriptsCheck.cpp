// Speaks the texts of a file (one a line) with a Mandarin, a Cantonese and an
// English voice, as text and as SSML, all lines in one session, through the
// six functions. Run under
// valgrind, or built with AddressSanitizer, it shows whether any text makes the
// speech back end touch memory it should not; the exit code says whether
// every session completed.
//   ForeignScriptsCheck FILE
#include <fstream>
#include <iostream>
#include <string>

#include "msc.h"

namespace {

std::string utf16(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        auto unit = [&](char32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

bool speak(const std::string& params, const std::string& text)
{
    int error = 0;
    const char* id = QTTSSessionBegin(params.c_str(), &error);
    if (!id)
        return false;
    const std::string session = id;
    error = QTTSTextPut(session.c_str(), text.data(), static_cast<unsigned>(text.size()), "");
    int status = 0;
    std::size_t bytes = 0;
    while (error == 0 && status != MSC_STATUS_DONE) {
        unsigned length = 0;
        if (QTTSAudioGet(session.c_str(), &length, &status, &error))
            bytes += length;
    }
    QTTSSessionEnd(session.c_str(), "");
    return error == 0 && bytes > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || QTTSInit("max_text_size=65536") != MSC_OK)
        return 2;
    std::ifstream file(argv[1]);
    std::string line, all;
    int failures = 0, texts = 0;
    auto check = [&](const std::string& params, const std::string& text) {
        if (speak(params, text))
            return;
        std::cerr << "failed: " << params << ": " << text << "\n";
        ++failures;
    };
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        ++texts;
        all += line + "\n";
    }
    check("vcn=xiaoyan,ttp=text,tte=UTF8", all);
    check("vcn=xiaoyan,ttp=ssml,tte=UNICODE", utf16(all));
    check("vcn=vixm,ttp=text,tte=UTF8", all);
    check("vcn=henry,ttp=ssml,tte=UTF8", all);
    QTTSFini();
    std::cout << texts << " texts, " << failures << " failures\n";
    return failures == 0 && texts > 0 ? 0 : 1;
}
