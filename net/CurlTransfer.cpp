/*
 * Runs one easy handle's exchange through libcurl callbacks and a private multi-handle loop. The
 * callbacks write into the CurlTransfer passed as their user pointer. They keep the latest
 * response's headers and body and the time the last byte moved, which idleTimeLeft turns into the
 * idle limit. perform resets the per-exchange state, puts the origin-bound cookies and credentials
 * on the handle, and calls driveTransfer. performFollowingRedirects repeats perform and calls
 * setAddress for each redirect, so origin_ and atOrigin_ decide what each step carries.
 */
#include "net/CurlTransfer.h"

#include "net/Logging.h"
#include "net/TransferCancellation.h"
#include "platform/AsciiText.h"

#include <algorithm>

namespace {

// A header block beyond this is no answer this program can use.
constexpr size_t headerBlockLimit = size_t{1} << 20;

// What a wait without a limit counts as, in milliseconds: a day.
constexpr long long noLimit = 24LL * 3600 * 1000;

bool stopRequested(const TransferWatcher* watcher)
{
    // True on a process-wide cancel or once this transfer's watcher gives up; a null watcher never
    // gives up.
    return transfersCancelled() || (watcher != nullptr && watcher->abandoned());
}

// "scheme://host:port" of an address, the default port filled in; empty when it cannot be read.
std::string originOf(const std::string& url)
{
    CURLU* parts = curl_url();
    if (parts == nullptr)
        return {};
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK
        && curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
        && curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK
        && curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = lowerAscii(scheme) + "://" + lowerAscii(host) + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parts);
    return origin;
}

struct MultiGuard {
    TransferWatcher* watcher;
    CURLM* multi;
    CURL* easy;
    // Clears the wakeup first, so the watcher is never left holding a multi handle that is being
    // freed. Then it detaches the easy handle so it can be driven again, as the next redirect step
    // does.
    ~MultiGuard()
    {
        if (watcher != nullptr)
            watcher->setWakeup(nullptr);
        curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);
    }
};

} // namespace

CurlTransfer::CurlTransfer(CURL* handle, TransferWatcher* watcher) : handle_(handle), watcher_(watcher)
{
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    // Called once the connection stands, before the request goes out; this is where the idle count
    // starts.
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, this);
    // Set again here so onProgress is called even on a handle that lacks the common settings.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CurlTransfer*>(user);
    const size_t length = size * count;
    transfer->lastActivity_ = Clock::now();
    // Each response of a redirect chain or an authentication round (and an interim 100) starts
    // with its status line; only the last one's block and body are kept.
    if (length >= 5 && std::equal(data, data + 5, "HTTP/")) {
        // bodyAnnounced_ is cleared too, so the new response's length is announced afresh.
        transfer->headers_.clear();
        transfer->body_.clear();
        transfer->bodyAnnounced_ = false;
    }
    // Written as a subtraction so that size plus length cannot overflow, and headers_ never passes
    // the limit. Example: with 1,048,000 bytes kept, a 600-byte line gives 600 > 576, so 0 is
    // returned and libcurl fails the transfer with a write error.
    if (length > headerBlockLimit - transfer->headers_.size()) {
        qCDebug(lcNet).noquote() << "answer's header block beyond" << headerBlockLimit << "bytes";
        return 0;
    }
    try {
        transfer->headers_.append(data, length);
    } catch (const std::exception&) {
        return 0;
    }
    return length;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CurlTransfer*>(user);
    const size_t length = size * count;
    transfer->lastActivity_ = Clock::now();
    if (!transfer->bodyAnnounced_) {
        transfer->bodyAnnounced_ = true;
        curl_off_t announced = -1;
        // Stays -1 when the response gives no length; body_.announce decides what that means.
        curl_easy_getinfo(transfer->handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (!transfer->body_.announce(announced)) {
            qCDebug(lcNet).noquote() << "answer's body of" << announced
                                     << "bytes refused: beyond the limit or no memory";
            return 0;
        }
    }
    if (!transfer->body_.append(data, length)) {
        qCDebug(lcNet).noquote() << "answer's body refused beyond" << transfer->body_.size()
                                 << "bytes: the limit or no memory";
        return 0;
    }
    return length;
}

// The idle limit counts from the moment the connection stands (TLS included).
int CurlTransfer::onPrerequest(void* user, char*, char*, int, int)
{
    auto* transfer = static_cast<CurlTransfer*>(user);
    transfer->connected_ = true;
    transfer->lastActivity_ = Clock::now();
    return CURL_PREREQFUNC_OK;
}

int CurlTransfer::onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* transfer = static_cast<CurlTransfer*>(user);
    // libcurl calls this regularly even when nothing moves, so activity counts only when a counter
    // has changed.
    if (down != transfer->lastDown_ || up != transfer->lastUp_) {
        transfer->lastDown_ = down;
        transfer->lastUp_ = up;
        transfer->lastActivity_ = Clock::now();
    }
    return stopRequested(transfer->watcher_) || transfer->idleTimeLeft() < 0 ? 1 : 0;
}

long long CurlTransfer::idleTimeLeft() const
{
    // Before the connection stands the limit is not counted, so a slow connect or TLS set-up is
    // left to the connect timeout.
    if (idleLimit_.count() <= 0 || !connected_)
        return noLimit;
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity_);
    // Example: a 30000 ms limit after 31000 ms idle gives -1000, and onProgress stops the
    // transfer.
    return (idleLimit_ - idle).count();
}

void CurlTransfer::setAddress(const std::string& url)
{
    const std::string origin = originOf(url);
    if (origin_.empty())
        origin_ = origin.empty() ? url : origin;
    // An address that cannot be read is nobody's origin but its own.
    atOrigin_ = origin_ == (origin.empty() ? url : origin);
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
}

void CurlTransfer::setOriginCredentials(std::string userName, std::string password)
{
    userName_ = std::move(userName);
    password_ = std::move(password);
}

void CurlTransfer::applyOriginBound()
{
    const auto text = [this](const std::string& value) {
        // A null pointer clears the option, so a step off the origin, or an empty value, sends
        // nothing.
        return atOrigin_ && !value.empty() ? value.c_str() : nullptr;
    };
    curl_easy_setopt(handle_, CURLOPT_COOKIE, text(originCookies_));
    curl_easy_setopt(handle_, CURLOPT_USERNAME, text(userName_));
    curl_easy_setopt(handle_, CURLOPT_PASSWORD, text(password_));
}

CURLcode CurlTransfer::perform()
{
    applyOriginBound();
    // Reset for each exchange, so each redirect step waits for its own connection before the idle
    // limit counts.
    connected_ = false;
    lastActivity_ = Clock::now();
    lastDown_ = 0;
    lastUp_ = 0;
    return driveTransfer(handle_, watcher_, [this] { return idleTimeLeft(); });
}

CURLcode
CurlTransfer::performFollowingRedirects(bool withBody,
                                        const std::function<std::string(const std::string& target)>& nextAddress)
{
    // Step 0 is the first request, and at step 20 a further redirect is refused, so at most 20 are
    // followed.
    for (long step = 0;; ++step) {
        if (const CURLcode code = perform(); code != CURLE_OK)
            return code;
        long status = 0;
        char* next = nullptr;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        // libcurl fills this from the answer even with FOLLOWLOCATION off; the text belongs to the
        // handle and is used before the next perform.
        curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &next);
        // Only a 3xx answer that names a target is followed; any other answer ends the chain as
        // the result.
        if (next == nullptr || status < 300 || status > 399)
            return CURLE_OK;
        if (step == maxRedirects)
            return CURLE_TOO_MANY_REDIRECTS;
        const std::string address = nextAddress(next);
        // Clearing withBody means a request turned into a GET stays GET on later steps. 307 and
        // 308 keep both the method and the body.
        if (status == 303 || (withBody && (status == 301 || status == 302))) {
            // A custom verb has to be cleared, or the GET would still go out under that verb.
            curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
            withBody = false;
        }
        setAddress(address);
    }
}

CURLcode driveTransfer(CURL* handle, TransferWatcher* watcher, const std::function<long long()>& timeLeft)
{
    // Checked before any multi handle is made, so a request that is already cancelled never
    // connects.
    if (stopRequested(watcher))
        return CURLE_ABORTED_BY_CALLBACK;
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    const MultiGuard guard{watcher, multi, handle};
    if (watcher != nullptr)
        watcher->setWakeup(multi);
    // Polled as an extra descriptor, so a process-wide cancel ends the wait at once rather than
    // after the timeout.
    curl_waitfd cancellation{transferCancellationDescriptor(), CURL_WAIT_POLLIN, 0};
    const unsigned int extraDescriptors = cancellation.fd >= 0 ? 1 : 0;
    int running = 1;
    for (;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        // Checked before the stop request, so an exchange that has just finished keeps its result
        // even if it is cancelled at that moment.
        if (running == 0)
            break;
        if (stopRequested(watcher))
            return CURLE_ABORTED_BY_CALLBACK;
        const long long left = timeLeft ? timeLeft() : noLimit;
        if (left < 0)
            return CURLE_OPERATION_TIMEDOUT;
        // Waits at most a second and ends just past the idle limit. With 250 ms left the poll
        // waits 251 ms, so the next check sees a negative time; with no limit it waits 1000 ms.
        const int waitMs = static_cast<int>(std::min<long long>(1000, left + 1));
        curl_multi_poll(multi, extraDescriptors != 0 ? &cancellation : nullptr, extraDescriptors, waitMs, nullptr);
    }
    int queued = 0;
    // The single added handle yields one DONE message, which carries the transfer's result.
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}
