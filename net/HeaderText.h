#pragma once

#include "platform/AsciiText.h"

#include <string>
#include <vector>

// Small text pieces that the request operations share when they read and write header blocks.

// A block split at "\r\n"; a trailing "\r\n" adds no empty last line.
std::vector<std::string> splitLines(const std::string& block);
// text without CR, LF and NUL: what may stand inside one header line or a request address.
std::string withoutLineBreaks(std::string_view text);
// name + ": " + value + "\r\n", value without line breaks, so that a value from outside (a link, a
// page) cannot end the line and add header lines of its own.
std::string headerLine(std::string_view name, std::string_view value);
// The name before the first ":" of a header line, blanks and tabs trimmed; empty without a colon.
std::string HeaderName(const std::string& line);
// The value after the first ":" of a header line, blanks and tabs trimmed; empty without a colon.
std::string HeaderValue(const std::string& line);
// Whether the line's name before its first ":", spaces trimmed, is name without regard to case.
bool isHeaderNamed(const std::string& line, std::string_view name);
