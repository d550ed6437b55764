/*
 * Thin fetch helpers over SendHttpRequest that return answers converted by answerText, plus the
 * share-link splitter.
 */
#include "online/ShareAnswers.h"

#include "online/AnswerText.h"

std::string FetchConverted(const HttpRequest& request)
{
    return answerText(SendHttpRequest(request));
}

std::string FetchPage(const std::string& url)
{
    HttpRequest request;
    request.url = url;
    return FetchConverted(request);
}

ShareLink splitShareLink(const std::string& link)
{
    // Only the first "#" splits: "a#b#c" gives address "a" and password "b#c".
    const size_t hash = link.find('#');
    if (hash == std::string::npos)
        return {link, {}};
    return {link.substr(0, hash), link.substr(hash + 1)};
}
