#include "net/ComHttpRequest.h"

#include "net/CodePages.h"
#include "net/CookieJar.h"
#include "net/CurlGlobal.h"
#include "net/CurlTransfer.h"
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
    CurlEasy easy = makeCurlEasy();
    if (!easy)
        return {};
    CURL* handle = easy.get();
    applyCommonHandleSettings(handle);
    ScopeWatcher watcher;
    CurlTransfer transfer(handle, &watcher);

    const ComTimeouts timeouts = comTimeoutsFor(request.timeoutSeconds);
    transfer.setIdleLimit(std::chrono::milliseconds(std::max(timeouts.sendMs, timeouts.receiveMs)));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);

    curl_easy_setopt(handle, CURLOPT_PROXY, request.proxy.c_str());
    if (!request.proxy.empty() && !request.proxyUser.empty()) {
        if (request.proxyCredentialFlags == CredentialsFor::Server) {
            transfer.setOriginCredentials(request.proxyUser, request.proxyPassword);
            curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
        } else {
            curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        }
    }

    transfer.setAddress(requestAddress(request.url));
    // Redirects are followed here, step by step, so that each step carries the cookies the
    // earlier ones set, merged into the caller's jar.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, defaultAgent);

    std::string blockStorage;
    const std::string* block = request.requestHeaders;
    if (block == nullptr || block->empty()) {
        blockStorage = defaultComRequestHeaders(request.url);
        if (request.requestHeaders != nullptr)
            *request.requestHeaders = blockStorage;
        block = &blockStorage;
    }
    HeaderSet headers;
    if (request.cookies != nullptr && !request.cookies->empty())
        headers.set("Cookie", *request.cookies);
    if (block->find("\r\n") == std::string::npos) {
        headers.set(HeaderName(*block), HeaderValue(*block));
    } else {
        for (const std::string& line : splitLines(*block)) {
            if (!line.empty())
                headers.set(HeaderName(line), HeaderValue(line));
        }
    }
    curl_slist* list = nullptr;
    std::string stepJar;
    for (const auto& [name, value] : headers.all()) {
        if (equalsNoCase(name, "Cookie"))
            stepJar = value;
        else
            list = curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    list = curl_slist_append(list, "Expect:");
    if (!headers.has("Content-Type"))
        list = curl_slist_append(list, "Content-Type:");
    const CurlSlist listOwner(list);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);
    // The jar goes only to the host and port the request was made for, never to another a redirect names.
    transfer.setOriginCookies(stepJar);

    const std::string& payload = request.byteBody.empty() ? request.body : request.byteBody;
    const bool withBody = request.usePost == HttpVerb::Post || !payload.empty();
    if (withBody) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.data());
        if (request.usePost != HttpVerb::Post)
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = request.noRedirect
        ? transfer.perform()
        : transfer.performFollowingRedirects(withBody, [&](const std::string& target) {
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
