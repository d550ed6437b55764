/*
 * Sends one HttpRequest on a worker thread and waits for it with a time limit. send copies the
 * request into a RequestExchange shared with the worker, so the exchange outlives a worker that is
 * detached after the wait. liveWorkers counts the workers still running, and waitForWorkers polls
 * it. The outcome is sorted into a RequestFailure for failureOut. The body, headers and cookies go
 * back only on success.
 */
#include "net/HttpRequest.h"

#include "net/Logging.h"
#include "net/RequestExchange.h"
#include "net/TransferCancellation.h"

#include <system_error>
#include <thread>

namespace {

// Raised before a thread starts and lowered when the worker returns or no thread could be made, so
// a detached worker still counts until it ends.
std::atomic<int> liveWorkers{0};

RequestInputs inputsOf(const HttpRequest& request, UserAgent agent)
{
    RequestInputs in;
    in.url = request.url;
    in.method = request.method;
    in.body = request.body;
    in.cookies = request.cookies;
    // Headers and cookies are asked for only when the caller has given somewhere to put them.
    in.wantCookies = request.cookiesOut != nullptr;
    in.proxy = request.proxy;
    in.extraHeaders = request.extraHeaders;
    in.userName = request.userName;
    in.password = request.password;
    in.wantHeaders = request.headersOut != nullptr;
    in.useSystemCookies = request.useSystemCookies;
    in.userAgent = userAgentText(agent);
    // A request made inside a cancellable job ends with it.
    in.cancel = request.cancel ? request.cancel : threadCancelSwitch();
    return in;
}

} // namespace

const char* userAgentText(UserAgent agent)
{
    switch (agent) {
    case UserAgent::ProductInfo:
        return "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
    case UserAgent::WebVoice:
        return "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/45.0.2454.101 Safari/537.36";
    case UserAgent::Default:
        break;
    }
    // UserAgent::Default, and any value not named above, falls through to this text.
    return "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
}

int HttpEngine::runningWorkers()
{
    return liveWorkers.load();
}

bool HttpEngine::waitForWorkers(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 5 ms; with a zero limit it returns false at once if any worker is running.
    while (liveWorkers.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string HttpEngine::send(const HttpRequest& request) const
{
    auto exchange = std::make_shared<RequestExchange>(inputsOf(request, agent_));

    std::optional<std::chrono::milliseconds> limit;
    // A negative timeout means no limit and 0 means 90 seconds; 30, for example, means 30 seconds.
    if (request.timeoutSeconds >= 0)
        limit = std::chrono::seconds(request.timeoutSeconds == 0 ? 90 : request.timeoutSeconds);

    std::thread worker;
    // Counted before the thread exists, so waitForWorkers cannot miss a worker that is still
    // starting.
    ++liveWorkers;
    try {
        worker = std::thread([exchange]() mutable {
            HttpRequestWorker(std::move(exchange));
            --liveWorkers;
        });
    } catch (const std::system_error& error) {
        --liveWorkers;
        qCDebug(lcNet).noquote() << "no worker thread for" << loggableAddress(request.url) << error.what();
        if (request.failureOut != nullptr)
            *request.failureOut = RequestFailure::NoConnection;
        return {};
    }

    const bool inTime = exchange->wait(limit, request.pumpMessages);
    std::optional<HttpResult> result = exchange->take(inTime);
    // A worker past its limit is never killed: it sees the cancellation and ends by itself.
    if (inTime)
        worker.join();
    else
        worker.detach();

    if (request.failureOut != nullptr) {
        // With no result, the request counts as cancelled if the process or the request's own
        // switch was cancelled, and otherwise as having no answer within the limit.
        const bool cancelled = transfersCancelled() || (request.cancel && request.cancel->cancelled());
        *request.failureOut = result && result->success ? RequestFailure::None
            : result                                    ? result->failure
            : cancelled                                 ? RequestFailure::Cancelled
                                                        : RequestFailure::NoAnswer;
    }
    if (!result) {
        const bool cancelled = transfersCancelled() || (request.cancel && request.cancel->cancelled());
        qCDebug(lcNet).noquote() << (cancelled ? "request cancelled:" : "no answer within the wait limit:")
                                 << loggableAddress(request.url);
        return {};
    }
    // Every failure returns an empty string, so only failureOut can tell a failure from an empty
    // body.
    if (!result->success)
        return {};
    if (request.headersOut != nullptr)
        *request.headersOut = std::move(result->headers);
    if (request.cookiesOut != nullptr)
        *request.cookiesOut = std::move(result->cookies);
    return std::move(result->body);
}

std::string SendHttpRequest(const HttpRequest& request, UserAgent agent)
{
    return HttpEngine(agent).send(request);
}
