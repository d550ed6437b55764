// The cookie jar carried between requests: MergeCookies over a jar and the
// cookies of an answer, CookieName and CookieValue over hostile texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "net/CookieJar.h"

namespace {

std::vector<std::string> items(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    for (size_t start = 0; start < text.size();) {
        const size_t at = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    return parts;
}

std::string withoutSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string jarBefore = in.ConsumeRandomLengthString(512);
    const std::string receivedBefore = in.ConsumeRemainingBytesAsString();

    std::string jar = jarBefore, received = receivedBefore;
    const std::string merged = MergeCookies(jar, received);
    check(jar == merged && received == withoutSpaces(receivedBefore));

    // Items joined by "; ", each once, none deleted, each one of the inputs' own items, and no
    // more text than the two inputs hold.
    const std::vector<std::string> mergedItems = items(merged, "; ");
    const std::vector<std::string> jarItems = items(withoutSpaces(jarBefore), ";");
    const std::vector<std::string> receivedItems = items(received, ";");
    check(merged.size() <= 2 * (jarBefore.size() + receivedBefore.size()));
    for (size_t i = 0; i < mergedItems.size(); ++i) {
        const std::string& item = mergedItems[i];
        check(item.find(' ') == std::string::npos && item.find(';') == std::string::npos);
        check(item.size() < 8 || item.compare(item.size() - 8, 8, "=deleted") != 0);
        check(std::find(mergedItems.begin(), mergedItems.begin() + i, item) == mergedItems.begin() + i);
        check(std::find(jarItems.begin(), jarItems.end(), item) != jarItems.end()
              || std::find(receivedItems.begin(), receivedItems.end(), item) != receivedItems.end());
    }
    // Every received item that is not a deletion survives.
    for (const std::string& item : receivedItems) {
        if (item.empty() || (item.size() >= 8 && item.compare(item.size() - 8, 8, "=deleted") == 0))
            continue;
        check(std::find(mergedItems.begin(), mergedItems.end(), item) != mergedItems.end());
    }

    // A name is a trimmed piece of its item; a value is a piece of the text after name + "=".
    const std::string cookieName = CookieName(receivedBefore);
    check(cookieName.empty()
          || (receivedBefore.find(cookieName) != std::string::npos && cookieName.front() != ' '
              && cookieName.back() != ' ' && cookieName.find('=') == std::string::npos));
    const std::string value = CookieValue(jarBefore, name);
    if (!value.empty()) {
        const size_t at = jarBefore.find(name + "=");
        check(at != std::string::npos && jarBefore.compare(at + name.size() + 1, value.size(), value) == 0);
    }
    return 0;
}
