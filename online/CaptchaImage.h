#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CancelSwitch;

// Where a captcha comes from and where its passing files go.
struct CaptchaSource {
    std::string serviceHost;                  // host, optionally ":" port
    std::filesystem::path temporaryDirectory; // the "imgcode_" files are made and removed here
    // Six characters that make a file name unlikely to be taken; a name that is taken is skipped.
    // Called on the fetching thread.
    std::function<std::string()> randomName;
};

// Fetches a new captcha from the service (carrying and keeping the service's cookies in the process
// store) and returns it as JPEG bytes, quality 75; empty when the fetch failed or the answer is not
// an image. The answer and its JPEG are written to base + ".bmp" and base + ".jpg", both created
// afresh under a name nothing had (never through a file or link already there) and both gone on
// return.
// Safe to call from any thread. Once cancel is thrown the fetch stops and nothing is returned.
std::string FetchCaptchaImage(const CaptchaSource& source, const std::shared_ptr<const CancelSwitch>& cancel = {});
