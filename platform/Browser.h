#pragma once

#include <functional>
#include <string>

// Opens a web address in the user's default browser.
class Browser {
public:
    virtual ~Browser() = default;
    // Starts opening the address; false when nothing could be started. When the desktop's opener then
    // reports that no browser took the address, notOpened runs on the GUI thread, within seconds.
    virtual bool openUrl(const std::string& url, std::function<void()> notOpened = {}) = 0;
};

// Opens addresses with xdg-open and listens for its verdict: xdg-open starts even where no browser is
// installed, and then fails.
class DesktopBrowser final : public Browser {
public:
    // How long a verdict is waited for: an opener still running by then is showing the page.
    static constexpr int kVerdictWaitMs = 10000;

    bool openUrl(const std::string& url, std::function<void()> notOpened = {}) override;
};
