// The share-link helpers over hostile addresses and pages: the package name
// taken from a direct address, the conversion of every share answer, and the
// manual-download address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "net/CodePages.h"
#include "net/TextSearch.h"
#include "online/AnswerText.h"
#include "online/ShareServices.h"

// The share-service table names every drive's resolver; none is reached from
// here, so these stand in for them and keep the windows out of the build.
#define LANGQUE_UNREACHED_RESOLVER(name)                                                                               \
    std::string name(const std::string&, std::string&, ResolverContext&)                                               \
    {                                                                                                                  \
        __builtin_trap();                                                                                              \
    }
LANGQUE_UNREACHED_RESOLVER(ResolveWeiyunLink)
LANGQUE_UNREACHED_RESOLVER(ResolveBaiduLink)
LANGQUE_UNREACHED_RESOLVER(ResolveYunpanLink)
LANGQUE_UNREACHED_RESOLVER(ResolveKuaipanLink)
LANGQUE_UNREACHED_RESOLVER(ResolveXunleiLink)
LANGQUE_UNREACHED_RESOLVER(ResolveVdiskLink)
LANGQUE_UNREACHED_RESOLVER(ResolveWpsLink)
LANGQUE_UNREACHED_RESOLVER(ResolveLanzouLink)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The name is the last piece of the address, decoded: never longer, never holding a "/".
    const PackageNameFromUrl package = packageNameFromUrl(text);
    if (text.find('/') == std::string::npos) {
        check(package.name == "temp.rar" && package.plausible);
    } else {
        const std::string piece = text.substr(text.rfind('/') + 1);
        check(package.name.size() <= piece.size());
        if (piece.find('%') == std::string::npos)
            check(package.name == piece);
        const size_t dot = package.name.rfind('.');
        const size_t extension = dot == std::string::npos ? package.name.size() : package.name.size() - dot - 1;
        check(package.plausible == (extension <= 4));
    }

    // A page converts to GBK text of at most twice its length; a non-empty page is never lost, and
    // valid UTF-8 comes back unchanged.
    const std::string converted = answerText(text);
    check(converted.size() <= 2 * size && converted.empty() == text.empty());
    const std::string back = GbkToUtf8(converted);
    if (!text.empty() && text.find('\0') == std::string::npos && Utf8ToGbk(text) == converted)
        check(back == text);

    const std::string stripped = ReplaceText(text, "\r\n", "");
    check(stripped.size() <= size && (size - stripped.size()) % 2 == 0);

    // Each "#" gains the password label, nothing else changes.
    const std::string address = manualDownloadAddress(text);
    size_t hashes = 0;
    for (const char c : text)
        hashes += c == '#';
    check(address.size() == size + hashes * 5);
    return 0;
}
