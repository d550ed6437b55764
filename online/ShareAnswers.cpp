#include "online/ShareAnswers.h"

#include "net/CodePages.h"
#include "platform/AsciiText.h"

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
    replaceAll(text, what, "");
    return text;
}
