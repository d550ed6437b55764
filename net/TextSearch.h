#pragma once

#include <string>
#include <vector>

// Answers of web services are searched as text between markers, never parsed.
// Texts are GBK byte strings; positions are 1-based, 0 meaning "from the start".

enum class TextBetweenMode {
    Single = 0, // the text between the first left and the next right (case-sensitive)
    List = 1,   // every occurrence of left (case-insensitive) fills *list and the result is empty
};
std::string TextBetween(const std::string& text, const std::string& left, const std::string& right,
                        TextBetweenMode mode = TextBetweenMode::Single, std::vector<std::string>* list = nullptr);
std::string TextBetweenLast(const std::string& text, const std::string& left, const std::string& right);
bool ContainsText(const std::string& text, const std::string& part, int start = 0, bool caseInsensitive = false);
std::string JsonFieldText(const std::string& text, const std::string& key);
std::string JsonNumberText(const std::string& text, const std::string& key);
// Every occurrence of from, left to right, replaced by to; the replacements are not searched again.
std::string ReplaceText(std::string text, const std::string& from, const std::string& to);
// Decimal text as a number, as the services' numbers are read: leading blanks and a sign, then
// digits up to the first other character; 0 when there are none. Out-of-range values saturate.
long long decimalValue(const std::string& text);
