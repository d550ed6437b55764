/*
 * Reads the LANGQUE_CONNECT_TO list from the environment once and splits it into comma-separated
 * entries, each trimmed, with empty ones left out.
 */
#include "net/ConnectionRedirect.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cstdlib>

std::vector<std::string> parseConnectionRedirects(const std::string& list)
{
    std::vector<std::string> entries;
    size_t start = 0;
    // The loop runs one pass with start equal to the size, so the part after the last comma is
    // read too: "a,,b," gives "a" and "b".
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        std::string entry = trimSpaces(list.substr(start, comma - start));
        if (!entry.empty())
            entries.push_back(std::move(entry));
        start = comma + 1;
    }
    return entries;
}

const std::vector<std::string>& connectionRedirects()
{
    static const std::vector<std::string> entries = [] {
        const char* value = std::getenv("LANGQUE_CONNECT_TO");
        return parseConnectionRedirects(value != nullptr ? value : "");
    }();
    return entries;
}
