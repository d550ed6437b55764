/*
 * Splits, reads and builds "\r\n"-separated header text, and strips line breaks so that no value
 * can open a new line.
 */
#include "net/HeaderText.h"

std::vector<std::string> splitLines(const std::string& block)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Example: "A\r\nB\r\n" gives {"A", "B"}, and "A\r\n\r\n" gives {"A", ""}; a lone "\n" stays
    // inside its line.
    while (start < block.size()) {
        const size_t end = block.find("\r\n", start);
        lines.push_back(block.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Characters are dropped, not replaced, so "a\r\nb" becomes "ab".
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    }
    return out;
}

std::string headerLine(std::string_view name, std::string_view value)
{
    return std::string(name) + ": " + withoutLineBreaks(value) + "\r\n";
}

std::string HeaderName(const std::string& line)
{
    const size_t colon = line.find(':');
    // Only the first colon splits the line, so "Host: a:80" has the name "Host" and the value
    // "a:80".
    return colon == std::string::npos ? std::string() : trimmed(line.substr(0, colon));
}

std::string HeaderValue(const std::string& line)
{
    const size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : trimmed(line.substr(colon + 1));
}

bool isHeaderNamed(const std::string& line, std::string_view name)
{
    const size_t colon = line.find(':');
    return colon != std::string::npos && equalsNoCase(trimSpaces(std::string_view(line).substr(0, colon)), name);
}
