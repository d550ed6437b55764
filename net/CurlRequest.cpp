/*
 * Builds and sets up one request's easy handle, then runs it. The constructor makes the handle and
 * applies the common settings. It then creates the CurlTransfer, whose callbacks replace the
 * common progress callback, and applies the rest of CurlRequestSetup. perform hands the run to the
 * transfer, as one exchange or step by step through redirects, and logs what failed. When libcurl
 * gives no handle, the transfer stays empty and perform returns CURLE_FAILED_INIT.
 */
#include "net/CurlRequest.h"

#include "net/Logging.h"

namespace {

long responseStatus(CURL* handle)
{
    // Stays 0 when no response arrived, so the log then shows HTTP status 0.
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// The address libcurl used last, a redirect's target included.
QString lastAddress(CURL* handle)
{
    char* used = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &used);
    return loggableAddress(used != nullptr ? std::string(used) : std::string());
}

} // namespace

CurlRequest::CurlRequest(const CurlRequestSetup& setup)
    : easy_(makeCurlEasy()), redirects_(setup.redirects), withBody_(setup.body != nullptr)
{
    // Without a handle, transfer_ stays empty: ready() is false and perform fails at once.
    if (!easy_) {
        qCDebug(lcNet).noquote() << "no libcurl handle for" << loggableAddress(setup.address);
        return;
    }
    CURL* handle = easy_.get();
    // Must come before the CurlTransfer below, whose progress callback has to replace the one set
    // here.
    applyCommonHandleSettings(handle, setup.cookieSharing);
    CurlTransfer& transfer = transfer_.emplace(handle, setup.watcher);

    transfer.setIdleLimit(setup.idleLimit);
    if (setup.connectTimeoutMs > 0)
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, setup.connectTimeoutMs);

    // Set even when empty: libcurl then connects directly, even when the environment names a
    // proxy.
    curl_easy_setopt(handle, CURLOPT_PROXY, setup.proxy.c_str());
    if (setup.proxyCredentials) {
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, setup.proxyCredentials->userName.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, setup.proxyCredentials->password.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    if (setup.serverCredentials) {
        // Kept on the transfer rather than on the handle, so they go only to the origin.
        transfer.setOriginCredentials(setup.serverCredentials->userName, setup.serverCredentials->password);
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    transfer.setOriginCookies(setup.originCookies);
    transfer.setAddress(setup.address);

    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, setup.redirects == RedirectHandling::Libcurl ? 1L : 0L);
    if (setup.redirects == RedirectHandling::Libcurl)
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    if (setup.bufferSize > 0)
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, setup.bufferSize);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, setup.userAgent.c_str());

    // headers_ owns the list, and the handle refers to it for every later transfer, so it lives as
    // long as this request.
    curl_slist* list = nullptr;
    for (const std::string& line : setup.headerLines)
        list = curl_slist_append(list, line.c_str());
    // An empty "Expect:" keeps libcurl from waiting for a 100 Continue before it sends the body.
    list = curl_slist_append(list, "Expect:");
    if (setup.blankContentType)
        list = curl_slist_append(list, "Content-Type:");
    headers_.reset(list);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);

    if (setup.body != nullptr) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body->size()));
        // libcurl reads the body in place, which is why setup.body must outlive the request.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, setup.body->data());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    // Only the verb of the request line changes; the body choice above still holds.
    if (!setup.verb.empty())
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, setup.verb.c_str());
}

CURLcode CurlRequest::perform(const std::function<std::string(const std::string& target)>& nextAddress)
{
    if (!transfer_)
        return CURLE_FAILED_INIT;
    // Identity, used when the caller gives no nextAddress.
    const auto sameTarget = [](const std::string& target) { return target; };
    const CURLcode code = redirects_ == RedirectHandling::Here
        ? transfer_->performFollowingRedirects(withBody_, nextAddress ? nextAddress : sameTarget)
        : transfer_->perform();
    CURL* handle = easy_.get();
    const long status = responseStatus(handle);
    // Failures are only logged here, and the code goes back unchanged. A status of 400 or more
    // with CURLE_OK is logged but still returned as success.
    if (code != CURLE_OK)
        qCDebug(lcNet).nospace().noquote()
            << "request failed: libcurl code " << static_cast<int>(code) << " (" << curl_easy_strerror(code) << "), "
            << lastAddress(handle) << ", HTTP status " << status;
    else if (status >= 400)
        qCDebug(lcNet).nospace().noquote() << "HTTP status " << status << " from " << lastAddress(handle);
    return code;
}
