#pragma once

#include <string>
#include <string_view>

// Byte-string helpers that know only ASCII: letter case, blanks, hex digits. Bytes above 0x7F
// (GBK, UTF-8) pass through untouched.

// ASCII letters lower- / upper-cased.
std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
// ASCII comparison without regard to letter case.
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
// Position of the first occurrence of part without regard to ASCII letter case, or npos.
size_t findNoCase(std::string_view text, std::string_view part);
bool endsWith(std::string_view text, std::string_view tail);

// The text without the given blanks at both ends.
std::string trimmed(std::string_view text, std::string_view blanks = " \t");
// The text without spaces (only) at both ends, for fields where a tab is content.
std::string trimSpaces(std::string_view text);
// The text with every space removed.
std::string withoutSpaces(std::string_view text);

// Every occurrence of what, from left to right, replaced by with; a replacement is not read again.
// An empty what leaves the text as it is.
void replaceAll(std::string& text, std::string_view what, std::string_view with);

// 0-15 for a hex digit of either case, -1 for any other byte.
int hexDigitValue(char c);

// The bytes as lower-case hexadecimal digits, two per byte.
std::string lowerHex(std::string_view bytes);
