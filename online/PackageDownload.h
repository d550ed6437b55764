#pragma once

#include "net/CurlTransfer.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// How a package download ended; each failure has the message the user is shown.
enum class DownloadError {
    None,
    Connection, // no transfer handle could be made
    OpenUrl,    // the address could not be opened (no connection, no answer, an error status)
    LocalFile,  // the target file could not be created
    Read,       // the transfer broke off after it had begun
    Cancelled,
};

// The GBK message for a failure; empty for None and Cancelled.
std::string downloadErrorText(DownloadError error);

// What the progress handler is told after every block written.
struct DownloadProgress {
    std::uint64_t total = 0;         // the announced length in bytes; 0 when the server sent none, or sent
                                     // the length of a compressed body
    std::uint64_t written = 0;       // bytes written to the target so far
    std::uint64_t milliseconds = 10; // since the transfer began; 10 when that is still 0
    std::uint64_t received = 0;      // bytes received in this transfer
};

// One download of a package to a file, a job in the start/progress/cancel/result manner: run() works on
// the calling (worker) thread and streams the body to the target in blocks of 10240 bytes, calling the
// progress handler after each; cancel() may come from any thread and ends run() at once, even while
// the server sends nothing.
class PackageDownload final : private TransferWatcher {
public:
    static constexpr long BlockSize = 10240;
    using ProgressHandler = std::function<void(const DownloadProgress&)>;

    // referer is sent as the Referer header (the share link the address came from).
    PackageDownload(std::string url, std::string referer, std::filesystem::path target);

    void setProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }

    // Blocks until the download has ended. The target is made anew once the server has answered (a link
    // planted at its name is replaced, not followed); a failed or cancelled download leaves what was
    // written so far.
    DownloadError run();

    void cancel();
    bool cancelled() const { return cancelled_; }

    // The request header lines, without their line ends, in the order they are sent.
    static std::vector<std::string> requestHeaders(const std::string& referer);

private:
    bool abandoned() const override { return cancelled_; }
    void setWakeup(void* multi) override;

    std::string url_;
    std::string referer_;
    std::filesystem::path target_;
    ProgressHandler progress_;
    std::atomic<bool> cancelled_{false};
    std::mutex wakeupMutex_;
    void* wakeup_ = nullptr; // the running transfer's multi handle
};

// The plain form: 0 after a complete download, otherwise the error's number.
int DownloadFile(const std::string& url, const std::filesystem::path& target,
                 const PackageDownload::ProgressHandler& progress, const std::string& referer = {});
