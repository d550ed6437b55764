#pragma once

#include <string>
#include <vector>

// One kind of feedback the service accepts: the drop-down item's value and text.
struct FeedbackType {
    int id = 0;
    std::string name; // GBK
};

// The type list answer (GBK text): entries joined by ";", each an id, ":" and a name. An entry
// without ":" is skipped, and whatever follows a second ":" is dropped. An answer holding
// "<html>" is an error page and gives no types; no types means the service is under maintenance.
std::vector<FeedbackType> parseFeedbackTypes(const std::string& text);
