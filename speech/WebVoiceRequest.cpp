/*
 * Builds the address and header lines of a web voice request and sends it through HttpEngine,
 * gathering body, headers and failure into one answer.
 */
#include "speech/WebVoiceRequest.h"

#include "net/TextSearch.h"
#include "net/UrlCoding.h"

std::string WebVoiceUrl(const std::string& host, const std::string& text, const std::string& language, int speed)
{
    // Only the text is URL-encoded. The speed index is shifted by 3, so index 0 sends spd=3.
    return "http://" + host + "/gettts?lan=" + language + "&text=" + UrlEncode(text)
        + "&spd=" + std::to_string(speed + 3) + "&source=web";
}

std::string WebVoiceHeaders(const std::string& host)
{
    return "Connection: keep-alive\r\n"
           "Accept-Encoding: identity;q=1, *;q=0\r\n"
           "Referer: https://" + host + "/\r\n"
           "Accept-Language: zh-CN,zh;q=0.8\r\n"
           "Range: bytes=0-2015\r\n";
}

bool WebSpeechAnswer::speech() const
{
    // A transfer that failed is never speech, whatever its body holds.
    return failure == RequestFailure::None && ContainsText(headers, "audio") && !ContainsText(body, "err_msg");
}

WebSpeechAnswer FetchWebSpeech(const std::string& host, const std::string& text, const std::string& language, int speed,
                               std::shared_ptr<const CancelSwitch> cancel)
{
    WebSpeechAnswer answer;
    HttpRequest request;
    request.url = WebVoiceUrl(host, text, language, speed);
    request.extraHeaders = WebVoiceHeaders(host);
    // send writes the header block and the failure straight into the answer's fields through these
    // pointers.
    request.headersOut = &answer.headers;
    request.failureOut = &answer.failure;
    request.cancel = std::move(cancel);
    answer.body = HttpEngine(UserAgent::WebVoice).send(request);
    return answer;
}
