/*
 * Splits the service's type list into id and name pairs for the feedback window's drop-down.
 */
#include "online/FeedbackTypes.h"

#include "net/TextSearch.h"

#include <algorithm>
#include <limits>

std::vector<FeedbackType> parseFeedbackTypes(const std::string& text)
{
    std::vector<FeedbackType> types;
    if (text.find("<html>") != std::string::npos)
        return types;
    size_t begin = 0;
    // The <= lets a final entry without a trailing ";" be read. "1:Bug;2:Idea:x;" gives {1, "Bug"}
    // and {2, "Idea"}; the empty entry after the last ";" has no colon and is skipped.
    while (begin <= text.size()) {
        size_t end = text.find(';', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(begin, end - begin);
        const size_t colon = entry.find(':');
        if (colon != std::string::npos) {
            const size_t second = entry.find(':', colon + 1);
            const std::string name =
                entry.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
            const long long id = decimalValue(entry.substr(0, colon));
            // Ids outside the int range are clamped, not wrapped.
            types.push_back({static_cast<int>(std::clamp<long long>(id, std::numeric_limits<int>::min(),
                                                                    std::numeric_limits<int>::max())),
                             name});
        }
        begin = end + 1;
    }
    return types;
}
