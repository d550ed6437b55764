#include "net/ComHttpRequest.h"

#include "net/CodePages.h"
#include "net/CookieJar.h"
#include "net/CurlRequest.h"
#include "net/HeaderText.h"
#include "net/TextSearch.h"
#include "net/TransferCancellation.h"
#include "net/UrlCoding.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// Request headers as set one by one: a later header of the same name replaces the earlier one.
class HeaderSet {
public:
    void set(const std::string& name, const std::string& value)
    {
        if (name.empty())
            return;
        for (auto& [existing, text] : headers_) {
            if (equalsNoCase(existing, name)) {
                text = value;
                return;
            }
        }
        headers_.emplace_back(name, value);
    }
    const std::vector<std::pair<std::string, std::string>>& all() const { return headers_; }
    bool has(const std::string& name) const
    {
        return std::any_of(headers_.begin(), headers_.end(),
                           [&](const auto& header) { return equalsNoCase(header.first, name); });
    }

private:
    std::vector<std::pair<std::string, std::string>> headers_;
};

// What a request object sends as its agent when the caller's header block names none: the agent
// of the default block, so that a request looks the same whichever block it carries.
const char defaultAgent[] =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; 125LA; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";

// The address with what a request line cannot carry percent-encoded from the path on; the scheme
// and host stay as written.
std::string requestAddress(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = std::min(url.find_first_of("/?#", hostStart), url.size());
    return url.substr(0, pathStart) + percentEncodeUnsafeBytes(std::string_view(url).substr(pathStart));
}

// The name=value items of a response's Set-Cookie lines, each followed by "; ".
std::string cookiesSetBy(const std::string& headerText)
{
    std::string received;
    for (const std::string& line : splitLines(headerText)) {
        if (line.find("Set-Cookie") != std::string::npos)
            received += trimmed(TextBetween(line, "Set-Cookie:", ";")) + "; ";
    }
    return received;
}

// The response header lines without the status line.
std::string headerLinesOf(const std::string& block)
{
    const size_t end = block.find("\r\n");
    return end == std::string::npos ? std::string() : block.substr(end + 2);
}

// The thread's cancel switch, if any, as the watcher of a transfer on this thread: the request ends
// within a poll (a second at most) once a job it runs in is cancelled.
class ScopeWatcher final : public TransferWatcher {
public:
    ScopeWatcher() : cancel_(threadCancelSwitch()) {}
    bool abandoned() const override { return cancel_ && cancel_->cancelled(); }
    void setWakeup(void*) override {}

private:
    std::shared_ptr<const CancelSwitch> cancel_;
};

} // namespace

ComTimeouts comTimeoutsFor(int timeoutSeconds)
{
    if (timeoutSeconds == -1)
        return {0, 60000, 30000, 30000}; // the request object's own: resolving without a limit
    const long phase = timeoutSeconds > 0 ? timeoutSeconds * 1000L : 15000L;
    return {phase, phase, phase, phase};
}

std::string defaultComRequestHeaders(const std::string& url)
{
    return headerLine("Referer", url) + "Accept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: " + defaultAgent
        + "\r\nContent-Type: application/x-www-form-urlencoded";
}

std::string SendComHttpRequest(const ComHttpRequest& request)
{
    CurlRequestSetup setup;
    ScopeWatcher watcher;
    setup.watcher = &watcher;
    const ComTimeouts timeouts = comTimeoutsFor(request.timeoutSeconds);
    setup.idleLimit = std::chrono::milliseconds(std::max(timeouts.sendMs, timeouts.receiveMs));
    setup.connectTimeoutMs = timeouts.connectMs;

    setup.proxy = request.proxy;
    if (!request.proxy.empty() && !request.proxyUser.empty()) {
        const CurlCredentials credentials{request.proxyUser, request.proxyPassword};
        if (request.proxyCredentialFlags == CredentialsFor::Server)
            setup.serverCredentials = credentials;
        else
            setup.proxyCredentials = credentials;
    }

    setup.address = requestAddress(request.url);
    // Redirects are followed here, step by step, so that each step carries the cookies the
    // earlier ones set, merged into the caller's jar.
    setup.redirects = request.noRedirect ? RedirectHandling::None : RedirectHandling::Here;
    setup.userAgent = defaultAgent;

    const bool defaultBlock = request.requestHeaders == nullptr || request.requestHeaders->empty();
    const std::string block = defaultBlock ? defaultComRequestHeaders(request.url) : *request.requestHeaders;
    HeaderSet headers;
    if (request.cookies != nullptr && !request.cookies->empty())
        headers.set("Cookie", *request.cookies);
    if (block.find("\r\n") == std::string::npos) {
        headers.set(HeaderName(block), HeaderValue(block));
    } else {
        for (const std::string& line : splitLines(block)) {
            if (!line.empty())
                headers.set(HeaderName(line), HeaderValue(line));
        }
    }
    std::string stepJar;
    for (const auto& [name, value] : headers.all()) {
        if (equalsNoCase(name, "Cookie"))
            stepJar = value;
        else
            setup.headerLines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    setup.blankContentType = !headers.has("Content-Type");
    // The jar goes only to the host and port the request was made for, never to another a redirect names.
    setup.originCookies = stepJar;

    const std::string& payload = request.byteBody.empty() ? request.body : request.byteBody;
    const bool withBody = request.usePost == HttpVerb::Post || !payload.empty();
    if (withBody) {
        setup.body = &payload;
        if (request.usePost != HttpVerb::Post)
            setup.verb = "GET";
    }

    CurlRequest exchange(setup);
    if (!exchange.ready())
        return {};
    if (defaultBlock && request.requestHeaders != nullptr)
        *request.requestHeaders = block;
    CurlTransfer& transfer = exchange.transfer();
    const CURLcode code = exchange.perform([&](const std::string& target) {
        std::string received = cookiesSetBy(headerLinesOf(transfer.headers()));
        MergeCookies(stepJar, received);
        transfer.setOriginCookies(stepJar);
        return requestAddress(target);
    });

    std::string result;
    std::string headerText;
    if (code == CURLE_OK) {
        result = transfer.body().take();
        headerText = headerLinesOf(transfer.headers());
    }
    if (request.headersOut != nullptr)
        *request.headersOut = headerText;

    std::string location;
    for (const std::string& line : splitLines(headerText)) {
        if (line.find("Location:") != std::string::npos)
            location = HeaderValue(line);
    }
    std::string received = cookiesSetBy(headerText);
    std::string jar = request.cookies != nullptr ? *request.cookies : std::string();
    MergeCookies(jar, received);
    if (request.cookies != nullptr)
        *request.cookies = jar;
    if (request.cookiesOut != nullptr)
        *request.cookiesOut = received;
    if (location.empty())
        location = headerText;
    if (request.location != nullptr)
        *request.location = location;

    const size_t declared = result.find("charset=utf-8");
    if ((declared != std::string::npos && declared < 499) || headerText.find("charset=utf-8") != std::string::npos)
        result = Utf8BytesToGbk(result);
    return result;
}
