/*
 * Sets up libcurl once per process and gives each easy handle the settings the program shares. The
 * authority file is one process-wide string behind a mutex, read anew for each handle. The
 * connect-to list is built on first use and shared by every handle after that. A progress callback
 * set after applyCommonHandleSettings replaces the cancellation check installed here.
 */
#include "net/CurlGlobal.h"

#include "net/ConnectionRedirect.h"
#include "net/CookieStore.h"
#include "net/TransferCancellation.h"

#include <cstdlib>
#include <mutex>

void ensureCurlInitialised()
{
    // A function-local static, so the set-up runs once even with several threads; a failed set-up
    // is not tried again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

CurlEasy makeCurlEasy()
{
    // Global set-up has to come before the first curl_easy_init.
    ensureCurlInitialised();
    return CurlEasy(curl_easy_init());
}

namespace {

std::mutex authorityMutex;
std::string authorityFile;

} // namespace

void setTrustedAuthorityFile(const std::string& path)
{
    std::lock_guard lock(authorityMutex);
    authorityFile = path;
}

void applyTrustedAuthorities(CURL* handle)
{
    std::string file;
    {
        std::lock_guard lock(authorityMutex);
        file = authorityFile;
    }
    if (file.empty()) {
        // Read once per process, so a later change to the variable is not seen.
        static const char* const fromEnvironment = std::getenv("SSL_CERT_FILE");
        if (fromEnvironment != nullptr)
            file = fromEnvironment;
    }
    if (!file.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, file.c_str()); // libcurl copies the text
}

namespace {

// The list lives as long as the process: handles refer to it, they do not copy it.
curl_slist* connectToList()
{
    // Built once; an empty redirect list leaves null, and then no handle gets CURLOPT_CONNECT_TO.
    static curl_slist* const list = [] {
        curl_slist* entries = nullptr;
        for (const std::string& entry : connectionRedirects())
            entries = curl_slist_append(entries, entry.c_str());
        return entries;
    }();
    return list;
}

int stopWhenCancelled(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return transfersCancelled() ? 1 : 0;
}

} // namespace

void applyCommonHandleSettings(CURL* handle, CookieSharing cookies)
{
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    applyTrustedAuthorities(handle);
    if (curl_slist* const redirects = connectToList())
        curl_easy_setopt(handle, CURLOPT_CONNECT_TO, redirects);
    if (cookies == CookieSharing::ProcessStore) {
        curl_easy_setopt(handle, CURLOPT_SHARE, ProcessCookieStore::instance().share());
        // An empty file name turns on the cookie engine without reading any file.
        curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    }
    // libcurl calls progress callbacks only while NOPROGRESS is off.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
}
