#pragma once

#include "net/HttpRequest.h"

#include <string>
#include <string_view>

// Share pages and interface answers come as UTF-8 and are searched as GBK text. Bytes that are not
// UTF-8 become "?" rather than losing the whole answer.
std::string ConvertAnswer(const std::string& body);

// The converted answer of a request through SendHttpRequest.
std::string FetchConverted(const HttpRequest& request);
// The converted page at url, fetched as a browser would, with the process cookie store.
std::string FetchPage(const std::string& url);

// The text with every occurrence of what removed.
std::string WithoutAll(std::string text, std::string_view what);
