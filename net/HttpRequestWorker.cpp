#include "net/RequestExchange.h"

#include "net/CookieStore.h"
#include "net/CurlGlobal.h"
#include "net/CurlTransfer.h"
#include "net/HeaderText.h"
#include "net/TextSearch.h"
#include "net/TransferCancellation.h"
#include "net/UrlCoding.h"
#include "net/UrlParts.h"

namespace {

// name=value items of the response's Set-Cookie lines, by the letter of the old engine: the value
// runs from the first "=" to the next ";", and a line where that is empty contributes nothing.
std::string collectCookies(const std::string& headers)
{
    std::string collected;
    for (const std::string& line : splitLines(headers)) {
        if (line.find("Set-Cookie") == std::string::npos || TextBetween(line, "=", ";").empty())
            continue;
        if (!collected.empty())
            collected += "; ";
        collected += trimSpaces(TextBetween(line, "Set-Cookie:", ";"));
    }
    return collected;
}

void storeCookies(const std::string& headers, const std::string& host)
{
    for (const std::string& line : splitLines(headers)) {
        if (line.find("Set-Cookie") == std::string::npos)
            continue;
        const std::string rest = line.size() > 12 ? line.substr(12) : std::string();
        const size_t equals = rest.find('=');
        if (equals != std::string::npos)
            ProcessCookieStore::instance().setCookie("http://" + host, rest.substr(0, equals), rest.substr(equals + 1));
    }
}

HttpResult failed(RequestFailure failure)
{
    HttpResult result;
    result.failure = failure;
    return result;
}

// Whether the host was never reached, or was and gave no whole answer.
RequestFailure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return RequestFailure::NoConnection;
    case CURLE_ABORTED_BY_CALLBACK:
        return transfersCancelled() ? RequestFailure::Cancelled : RequestFailure::NoAnswer;
    default:
        return RequestFailure::NoAnswer;
    }
}

HttpResult performExchange(RequestExchange& exchange)
{
    const RequestInputs& in = exchange.inputs();
    const std::string host = GetUrlHost(in.url, false);
    const std::string path = GetUrlPath(in.url);
    const int port = GetUrlPort(in.url);
    const std::string verb = upperAscii(in.method);
    const bool post = verb == "POST";
    if (host.empty() || (!post && !verb.empty() && verb != "GET"))
        return failed(RequestFailure::NoConnection); // nothing is sent
    const RequestFlags flags = requestFlags(in.url, in.cookies, in.useSystemCookies);

    CurlEasy easy = makeCurlEasy();
    if (!easy)
        return failed(RequestFailure::NoConnection);
    CURL* handle = easy.get();
    // The process store supplies cookies and keeps those of every response, redirect steps included.
    applyCommonHandleSettings(handle, flags.explicitCookies ? CookieSharing::None : CookieSharing::ProcessStore);
    CurlTransfer transfer(handle, &exchange);

    const std::string address = std::string(flags.tls ? "https://" : "http://") + host + ":" + std::to_string(port)
        + percentEncodeUnsafeBytes(path);
    transfer.setAddress(address);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, in.userAgent.c_str());

    // The proxy serves plain-HTTP requests only; an empty proxy also keeps the environment's out.
    const std::string proxy = trimSpaces(in.proxy);
    curl_easy_setopt(handle, CURLOPT_PROXY, !flags.tls && !withoutSpaces(proxy).empty() ? proxy.c_str() : "");
    transfer.setOriginCredentials(withoutSpaces(in.userName).empty() ? std::string() : in.userName,
                                  withoutSpaces(in.password).empty() ? std::string() : in.password);
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));

    // The caller's cookies are the service's: libcurl would send them to whatever host a redirect
    // names, so such a request follows its redirects here, where they go only to the service.
    const bool cookieLine = !trimSpaces(in.cookies).empty() && in.cookies != "null";
    if (cookieLine)
        transfer.setOriginCookies(in.cookies);

    std::string block = completeHeaderBlock(in.extraHeaders, in.url);
    if (post && !in.body.empty() && !ContainsText(block, "Content-Type: ", 0, true))
        block += "Content-Type: application/x-www-form-urlencoded\r\n";
    curl_slist* headerList = nullptr;
    const auto addHeader = [&headerList](const std::string& line) {
        headerList = curl_slist_append(headerList, line.c_str());
    };
    for (const std::string& line : splitLines(block)) {
        // The one Content-Length of a POST is the engine's own, written by libcurl from the body.
        if (!line.empty() && !(post && isHeaderNamed(line, "CONTENT-LENGTH")))
            addHeader(line);
    }
    addHeader("Expect:");
    if (!ContainsText(block, "Content-Type:", 0, true))
        addHeader("Content-Type:");
    const CurlSlist headerOwner(headerList);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);

    if (post) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(in.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, in.body.c_str());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    // The verb travels as the caller spelled it. libcurl would keep such a spelling on every
    // redirect step, so those requests follow their redirects here, by the rules libcurl applies.
    const bool spelledVerb = !in.method.empty() && in.method != verb;
    if (spelledVerb)
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, in.method.c_str());
    const bool byHand = spelledVerb || cookieLine;
    if (byHand)
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    const CURLcode code = byHand
        ? transfer.performFollowingRedirects(post, [](const std::string& target) { return target; })
        : transfer.perform();
    if (code != CURLE_OK)
        return failed(failureOf(code));

    HttpResult result;
    result.success = true;
    result.body = transfer.body().take();
    const std::string& headers = transfer.headers();
    if (in.wantCookies && headers.find("Set-Cookie:") != std::string::npos)
        result.cookies = collectCookies(headers);
    if (in.useSystemCookies && headers.find("Set-Cookie:") != std::string::npos)
        storeCookies(headers, host);
    if (in.wantHeaders)
        result.headers = std::move(transfer.headers());
    return result;
}

} // namespace

RequestFlags requestFlags(const std::string& url, const std::string& cookies, bool useSystemCookies)
{
    RequestFlags flags;
    flags.tls = UrlHasHttpsScheme(url) || GetUrlPort(url) == 443;
    flags.explicitCookies = !trimSpaces(cookies).empty() && !useSystemCookies;
    return flags;
}

std::string completeHeaderBlock(const std::string& extraHeaders, const std::string& url)
{
    std::string block = extraHeaders;
    if (!ContainsText(block, "Accept: ", 0, true))
        block +=
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
            "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
    if (!ContainsText(block, "Referer: ", 0, true))
        block += headerLine("Referer", url);
    if (!ContainsText(block, "Accept-Language: ", 0, true))
        block += "Accept-Language: zh-cn\r\n";
    return block;
}

void HttpRequestWorker(std::shared_ptr<RequestExchange> exchange)
{
    // Every handle is released inside performExchange, before the result is handed over.
    exchange->publish(performExchange(*exchange));
}
