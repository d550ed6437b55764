#include "online/PackageDownload.h"

#include "net/CurlGlobal.h"
#include "net/HeaderText.h"
#include "net/HttpRequest.h"
#include "net/Logging.h"
#include "net/TextSearch.h"
#include "net/TransferCancellation.h"
#include "online/Logging.h"
#include "platform/AsciiText.h"
#include "platform/FileWriter.h"
#include "platform/TextCodec.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* handle = nullptr;
    const std::filesystem::path* target = nullptr;
    const PackageDownload::ProgressHandler* progress = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    int fd = -1;
    bool answered = false;           // the final response's headers have arrived
    std::uint64_t contentLength = 0; // of the response whose headers are arriving
    bool encoded = false;            // that response's body is compressed: its length is not the file's
    bool location = false;           // that response names a place to go on to
    DownloadError error = DownloadError::None;
    DownloadProgress state;
    Clock::time_point start;
};

// At the end of each response's headers: a redirect or an interim answer goes on; the final answer
// either opens the target or, with an error status, ends the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t->answered)
        return length;
    const std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
        t->contentLength = 0;
        t->encoded = false;
        t->location = false;
    }
    if (isHeaderNamed(line, "Content-Length"))
        t->contentLength = static_cast<std::uint64_t>(std::max(0LL, decimalValue(HeaderValue(line))));
    if (isHeaderNamed(line, "Content-Encoding") && !equalsNoCase(trimmed(HeaderValue(line)), "identity"))
        t->encoded = true;
    if (isHeaderNamed(line, "Location"))
        t->location = true;
    const bool blankLine = line == "\r\n" || line == "\n";
    if (!blankLine)
        return length;
    long status = 0;
    curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || (status >= 300 && status < 400 && t->location))
        return length;
    if (status >= 400) {
        t->error = DownloadError::OpenUrl;
        return 0;
    }
    t->answered = true;
    // A new file, whatever was at the name: a link planted there is replaced, never written through.
    t->fd = OpenFreshFile(*t->target, 0644);
    if (t->fd < 0) {
        t->error = DownloadError::LocalFile;
        return 0;
    }
    // The body is decoded as it comes, so the length of a compressed one says nothing of the file's.
    t->state.total = t->encoded ? 0 : t->contentLength;
    t->start = Clock::now();
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t->fd < 0 || *t->cancelled)
        return 0;
    if (!WriteAllBytes(t->fd, std::string_view(data, length))) {
        t->error = DownloadError::Read;
        return 0;
    }
    t->state.written += length;
    t->state.received += length;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t->start).count();
    t->state.milliseconds = elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 10;
    if (*t->progress)
        (*t->progress)(t->state);
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return *static_cast<Transfer*>(user)->cancelled || transfersCancelled() ? 1 : 0;
}

} // namespace

std::string downloadErrorText(DownloadError error)
{
    switch (error) {
    case DownloadError::Connection:
        return gbk("Internet连接错误!");
    case DownloadError::OpenUrl:
        return gbk("不能打开该URL!");
    case DownloadError::LocalFile:
        return gbk("不能打开本地的文件!");
    case DownloadError::Read:
        return gbk("读文件出错!");
    case DownloadError::None:
    case DownloadError::Cancelled:
        break;
    }
    return {};
}

PackageDownload::PackageDownload(std::string url, std::string referer, std::filesystem::path target)
    : url_(std::move(url)), referer_(std::move(referer)), target_(std::move(target))
{
}

void PackageDownload::cancel()
{
    const std::lock_guard lock(wakeupMutex_);
    cancelled_ = true;
    if (wakeup_ != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(wakeup_));
}

void PackageDownload::setWakeup(void* multi)
{
    const std::lock_guard lock(wakeupMutex_);
    wakeup_ = multi;
}

std::vector<std::string> PackageDownload::requestHeaders(const std::string& referer)
{
    return {
        "Accept: text/html, application/xhtml+xml, */*",
        "Accept-Language: zh-CN",
        "Accept-Encoding: gzip, deflate",
        std::string("User-Agent: ") + userAgentText(UserAgent::ProductInfo),
        "Connection: Keep-Alive",
        "Referer: " + withoutLineBreaks(referer),
        "Pragma: no-cache",
        "Cache-Control: no-cache",
    };
}

DownloadError PackageDownload::run()
{
    CurlEasy easy = makeCurlEasy();
    if (!easy) {
        qCDebug(lcOnline).noquote() << "package download: no libcurl handle";
        return DownloadError::Connection;
    }
    CURL* handle = easy.get();
    Transfer t;
    t.handle = handle;
    t.target = &target_;
    t.progress = &progress_;
    t.cancelled = &cancelled_;
    t.start = Clock::now();

    // The address comes from outside (the share link): no line breaks may reach the request.
    const std::string address = withoutLineBreaks(url_);
    // http and https only, the trusted authorities, LANGQUE_CONNECT_TO, and the process cookie store:
    // the resolvers leave the share's cookies there and the download carries them.
    applyCommonHandleSettings(handle, CookieSharing::ProcessStore);
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, BlockSize);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
    // A transfer that stalls for two minutes counts as broken off.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 120L);

    // The encodings offered are decoded, so the file holds the package itself.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_slist* headers = nullptr;
    for (const std::string& line : requestHeaders(referer_)) {
        if (line.rfind("Accept-Encoding:", 0) == 0)
            continue;
        if (line.rfind("User-Agent: ", 0) == 0) {
            curl_easy_setopt(handle, CURLOPT_USERAGENT, line.c_str() + 12);
            continue;
        }
        headers = curl_slist_append(headers, line.c_str());
    }
    const CurlSlist headerOwner(headers);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = driveTransfer(handle, this);
    bool closed = true;
    if (t.fd >= 0)
        closed = ::close(t.fd) == 0;
    if (code != CURLE_OK || t.error != DownloadError::None || !t.answered || !closed) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        qCDebug(lcOnline).nospace().noquote()
            << "package download failed: libcurl code " << static_cast<int>(code) << " (" << curl_easy_strerror(code)
            << "), " << loggableAddress(address) << ", HTTP status " << status << ", download error "
            << static_cast<int>(t.error) << (closed ? "" : ", the file could not be closed");
    }
    if (cancelled_)
        return DownloadError::Cancelled;
    if (t.error != DownloadError::None)
        return t.error;
    if (code != CURLE_OK)
        return t.answered ? DownloadError::Read : DownloadError::OpenUrl;
    if (!t.answered)
        return DownloadError::OpenUrl;
    return closed ? DownloadError::None : DownloadError::Read;
}

int DownloadFile(const std::string& url, const std::filesystem::path& target,
                 const PackageDownload::ProgressHandler& progress, const std::string& referer)
{
    PackageDownload download(url, referer, target);
    download.setProgressHandler(progress);
    return static_cast<int>(download.run());
}
