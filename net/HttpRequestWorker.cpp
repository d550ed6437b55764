#include "net/RequestExchange.h"

#include "net/CookieStore.h"
#include "net/CurlRequest.h"
#include "net/HeaderText.h"
#include "net/Logging.h"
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
    if (host.empty() || (!post && !verb.empty() && verb != "GET")) {
        qCDebug(lcNet).noquote() << "not sent: no host, or a verb other than GET and POST:"
                                 << QString::fromLatin1(in.method.c_str()) << loggableAddress(in.url);
        return failed(RequestFailure::NoConnection);
    }
    const RequestFlags flags = requestFlags(in.url, in.cookies, in.useSystemCookies);

    CurlRequestSetup setup;
    // The process store supplies cookies and keeps those of every response, redirect steps included.
    setup.cookieSharing = flags.explicitCookies ? CookieSharing::None : CookieSharing::ProcessStore;
    setup.watcher = &exchange;
    setup.address = std::string(flags.tls ? "https://" : "http://") + host + ":" + std::to_string(port)
        + percentEncodeUnsafeBytes(path);
    setup.bufferSize = 256L * 1024;
    setup.userAgent = in.userAgent;

    // The proxy serves plain-HTTP requests only; an empty proxy also keeps the environment's out.
    const std::string proxy = trimSpaces(in.proxy);
    if (!flags.tls && !withoutSpaces(proxy).empty())
        setup.proxy = proxy;
    setup.serverCredentials = CurlCredentials{withoutSpaces(in.userName).empty() ? std::string() : in.userName,
                                              withoutSpaces(in.password).empty() ? std::string() : in.password};

    // The caller's cookies are the service's: libcurl would send them to whatever host a redirect
    // names, so such a request follows its redirects here, where they go only to the service.
    const bool cookieLine = !trimSpaces(in.cookies).empty() && in.cookies != "null";
    if (cookieLine)
        setup.originCookies = in.cookies;

    std::string block = completeHeaderBlock(in.extraHeaders, in.url);
    if (post && !in.body.empty() && !ContainsText(block, "Content-Type: ", 0, true))
        block += "Content-Type: application/x-www-form-urlencoded\r\n";
    for (const std::string& line : splitLines(block)) {
        // The one Content-Length of a POST is the engine's own, written by libcurl from the body.
        if (!line.empty() && !(post && isHeaderNamed(line, "CONTENT-LENGTH")))
            setup.headerLines.push_back(line);
    }
    setup.blankContentType = !ContainsText(block, "Content-Type:", 0, true);
    if (post)
        setup.body = &in.body;
    // The verb travels as the caller spelled it. libcurl would keep such a spelling on every
    // redirect step, so those requests follow their redirects here, by the rules libcurl applies.
    const bool spelledVerb = !in.method.empty() && in.method != verb;
    if (spelledVerb)
        setup.verb = in.method;
    setup.redirects = spelledVerb || cookieLine ? RedirectHandling::Here : RedirectHandling::Libcurl;

    CurlRequest request(setup);
    if (!request.ready())
        return failed(RequestFailure::NoConnection);
    CurlTransfer& transfer = request.transfer();
    const CURLcode code = request.perform();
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
