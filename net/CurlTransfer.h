#pragma once

#include "net/ResponseBody.h"

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <string>

// Who started a transfer and may give up on it while it runs (the caller of SendHttpRequest).
class TransferWatcher {
public:
    // True once the transfer should stop.
    virtual bool abandoned() const = 0;
    // The libcurl multi handle (CURLM*) to wake when giving up; null when the transfer has ended.
    virtual void setWakeup(void* multi) = 0;

protected:
    ~TransferWatcher() = default;
};

// One transfer of one libcurl handle, as both request operations run it: the one set of libcurl
// callbacks (the latest response's header block, its body within the body limit, the time without
// a byte moving) and the loop that drives the handle until the exchange ends, the watcher gives
// up, the idle limit passes or every transfer of the process is cancelled. Each of those is seen
// at once: the loop never sleeps past it.
class CurlTransfer {
public:
    // Installs the callbacks on handle; after applyCommonHandleSettings, whose progress callback
    // this one replaces (it checks the cancellation too).
    explicit CurlTransfer(CURL* handle, TransferWatcher* watcher = nullptr);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // The longest time without a byte moving, counted once the connection stands; zero: no limit.
    void setIdleLimit(std::chrono::milliseconds limit) { idleLimit_ = limit; }

    // The address of the request. The first one set is the transfer's origin: its scheme, host and port.
    void setAddress(const std::string& url);
    // A Cookie line the caller gives (rather than a cookie store) and server credentials belong to the
    // origin: each request there carries them, and a redirect step to any other host or port goes
    // without them (a step back to the origin has them again), so that an answer cannot send a
    // service's cookies or password wherever it likes. Empty: none. Takes effect from the next request.
    void setOriginCookies(std::string line) { originCookies_ = std::move(line); }
    void setOriginCredentials(std::string userName, std::string password);

    // Runs the handle's transfer to its end: CURLE_OK, or why it failed.
    CURLcode perform();
    // For a handle whose redirects libcurl must not follow itself (CURLOPT_FOLLOWLOCATION off): runs the
    // transfer and then each redirect the answers name, at most maxRedirects of them
    // (CURLE_TOO_MANY_REDIRECTS beyond), by the rules libcurl and browsers apply: a 303, and a 301 or
    // 302 to a request with a body, go on as a plain GET without the body; 307 and 308 repeat the
    // request as it was. nextAddress turns each target as the answer names it into the address asked
    // for, and may set options for that step; origin cookies and credentials go only where they belong.
    CURLcode performFollowingRedirects(bool withBody,
                                       const std::function<std::string(const std::string& target)>& nextAddress);

    // The header block of the latest response: status line, header lines, blank line.
    std::string& headers() { return headers_; }
    // The latest response's body.
    ResponseBody& body() { return body_; }

private:
    using Clock = std::chrono::steady_clock;

    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    static int onPrerequest(void* user, char*, char*, int, int);
    static int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up);

    // Milliseconds left before the idle limit passes; a day when there is none.
    long long idleTimeLeft() const;
    // Puts the origin's cookies and credentials on the handle, or takes them off, for the next request.
    void applyOriginBound();

    CURL* handle_;
    TransferWatcher* watcher_;
    std::string headers_;
    ResponseBody body_;
    bool bodyAnnounced_ = false;
    std::chrono::milliseconds idleLimit_{0};
    bool connected_ = false;
    Clock::time_point lastActivity_ = Clock::now();
    curl_off_t lastDown_ = 0;
    curl_off_t lastUp_ = 0;
    std::string origin_;   // "scheme://host:port" of the first address
    bool atOrigin_ = true; // the current address is the origin's
    std::string originCookies_;
    std::string userName_;
    std::string password_;
};

// The most redirects one request follows, whether libcurl follows them or performFollowingRedirects does.
inline constexpr long maxRedirects = 20;

// The loop of CurlTransfer, for a transfer with callbacks of its own (the package download): drives handle's transfer
// to its end on a multi handle of its own, CURLE_OK or why it failed. It stops at once, whatever the server does, when
// the watcher gives up (CURLE_ABORTED_BY_CALLBACK, after the watcher has woken the multi handle it was given) or every
// transfer of the process is cancelled, and when timeLeft, if given, falls below zero
// (CURLE_OPERATION_TIMEDOUT; milliseconds, asked after every step).
CURLcode driveTransfer(CURL* handle, TransferWatcher* watcher, const std::function<long long()>& timeLeft = {});
