#pragma once

#include "platform/AsciiText.h"

#include <string>
#include <vector>

// Small text pieces that the request operations share when they read and write header blocks.

// A block split at "\r\n"; a trailing "\r\n" adds no empty last line.
std::vector<std::string> splitLines(const std::string& block);
// The name before the first ":" of a header line, blanks and tabs trimmed; empty without a colon.
std::string HeaderName(const std::string& line);
// The value after the first ":" of a header line, blanks and tabs trimmed; empty without a colon.
std::string HeaderValue(const std::string& line);
// Whether the line's name before its first ":", spaces trimmed, is name without regard to case.
bool isHeaderNamed(const std::string& line, std::string_view name);
