#pragma once

#include "net/HttpRequest.h"

#include <string>

// The answer of a request through SendHttpRequest, as GBK text (answerText).
std::string FetchConverted(const HttpRequest& request);
// The converted page at url, fetched as a browser would, with the process cookie store.
std::string FetchPage(const std::string& url);

// A share link split at its first "#": the share's address and the password after it (empty without one).
struct ShareLink {
    std::string address;
    std::string password;
};
ShareLink splitShareLink(const std::string& link);
