#pragma once

#include <string>

// Opens a web address in the user's default browser.
class Browser {
public:
    virtual ~Browser() = default;
    // False when the desktop has nothing to open it with.
    virtual bool openUrl(const std::string& url) = 0;
};

class DesktopBrowser final : public Browser {
public:
    bool openUrl(const std::string& url) override;
};
