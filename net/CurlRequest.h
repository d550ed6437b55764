#pragma once

#include "net/CurlGlobal.h"
#include "net/CurlTransfer.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CurlCredentials {
    std::string userName;
    std::string password;
};

// Who follows the redirects an answer names.
enum class RedirectHandling {
    None,    // the first answer is the result
    Libcurl, // libcurl, up to maxRedirects
    Here,    // CurlTransfer::performFollowingRedirects, step by step
};

// Everything one request operation decides about its handle.
struct CurlRequestSetup {
    std::string address;
    CookieSharing cookieSharing = CookieSharing::None;
    TransferWatcher* watcher = nullptr;
    std::string userAgent;
    // Always set: empty means a direct connection, the environment's proxy included.
    std::string proxy;
    std::optional<CurlCredentials> proxyCredentials;
    // When given (even blank), offered to the origin alone, by any method the server asks for.
    std::optional<CurlCredentials> serverCredentials;
    // A Cookie line for the origin alone; empty: none.
    std::string originCookies;
    // Whole header lines, in order; "Expect:" is added, so that a body goes out at once.
    std::vector<std::string> headerLines;
    // Adds "Content-Type:", which keeps libcurl from sending a form type of its own.
    bool blankContentType = false;
    // The request body (it must outlive the request); null: a plain GET.
    const std::string* body = nullptr;
    // The request line's verb when it is not the one libcurl would write; empty: libcurl's.
    std::string verb;
    RedirectHandling redirects = RedirectHandling::None;
    long bufferSize = 0;       // 0: libcurl's
    long connectTimeoutMs = 0; // 0: libcurl's
    std::chrono::milliseconds idleLimit{0};
};

// The one place a request operation's libcurl handle is made and set up: the common settings, the
// transfer's callbacks, the address, agent, proxy, credentials, headers, body and redirect policy.
// A failed transfer is logged (libcurl's code and text, the address, the latest HTTP status).
class CurlRequest {
public:
    explicit CurlRequest(const CurlRequestSetup& setup);
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;

    // False when libcurl could not make a handle: nothing can be sent.
    bool ready() const { return transfer_.has_value(); }
    // The transfer of a ready request.
    CurlTransfer& transfer() { return *transfer_; }

    // Runs the request to its end. With RedirectHandling::Here, nextAddress turns each redirect
    // target into the address asked for (the target itself when not given).
    CURLcode perform(const std::function<std::string(const std::string& target)>& nextAddress = {});

private:
    CurlEasy easy_;
    CurlSlist headers_;
    std::optional<CurlTransfer> transfer_;
    RedirectHandling redirects_;
    bool withBody_;
};
