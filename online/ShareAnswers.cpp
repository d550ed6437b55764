#include "online/ShareAnswers.h"

#include "net/CodePages.h"

std::string ConvertAnswer(const std::string& body)
{
    std::string converted = Utf8ToGbk(body);
    if (converted.empty() && !body.empty())
        converted = Utf8BytesToGbk(body);
    return converted;
}

std::string FetchConverted(const HttpRequest& request)
{
    return ConvertAnswer(SendHttpRequest(request));
}

std::string FetchPage(const std::string& url)
{
    HttpRequest request;
    request.url = url;
    return FetchConverted(request);
}

std::string WithoutAll(std::string text, std::string_view what)
{
    if (what.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        from = at + what.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}
