#pragma once

#include <functional>
#include <string>

class Browser;
class Dialogs;
struct OnlineState;

// What a share-link resolver may use besides the link.
struct ResolverContext {
    // The program-wide online values: a resolver may replace DownloadLink (so that a manual download
    // opens the address it found) and reads and writes CaptchaImageUrl and CaptchaCode.
    OnlineState& online;
    // Opens the captcha window modally over the update window for online.CaptchaImageUrl and returns
    // when it closes, with online.CaptchaCode set to what was typed (empty when closed without a code).
    std::function<void()> openCaptchaWindow;
};

// A resolver turns a share link (optionally "#" + password) into the direct address of the shared
// file: it returns the address, empty text on any failure, and sets fileName (GBK) when the service
// tells it, leaving it empty otherwise. Pages and answers are searched as text after conversion from
// UTF-8; the cookies it needs for the download go into the process cookie store.
using ShareResolver = std::string (*)(const std::string& link, std::string& fileName, ResolverContext& context);

// The resolvers, one per service, each in a file of its own.
std::string ResolveWeiyunLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveBaiduLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveYunpanLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveKuaipanLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveXunleiLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveVdiskLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveWpsLink(const std::string& link, std::string& fileName, ResolverContext& context);
std::string ResolveLanzouLink(const std::string& link, std::string& fileName, ResolverContext& context);

// The cloud drives' own hosts, by role. They belong to those services; tests and self-hosters reach
// stand-ins through the connection redirect, so the names stay as the services use them.
namespace ShareHosts {
inline constexpr const char* WeiyunUser = "user.weiyun.com";      // outlink interface, http
inline constexpr const char* WeiyunCookieDomain = ".weiyun.com";  // the download cookie's parent domain
inline constexpr const char* BaiduWeb = "pan.baidu.com";          // http
inline constexpr const char* BaiduFiles = "pcs.baidu.com";        // http
inline constexpr const char* KuaipanScheduler = "www.kuaipan.cn"; // http
inline constexpr const char* Vdisk = "vdisk.weibo.com";           // http
inline constexpr const char* WpsApi = "drive.wps.cn";             // https
inline constexpr const char* Lanzou = "www.lanzous.com";          // https
} // namespace ShareHosts

struct ShareService {
    const char* name;   // for people reading code and test output
    const char* domain; // a link containing this text (case-sensitive) belongs to the service
    ShareResolver resolver;
};

// The services in the order links are tested against them; the first whose domain the link contains wins.
inline constexpr int ShareServiceCount = 8;
const ShareService* shareServices();

// The service a link belongs to, or null for a direct address.
const ShareService* recognizeShareService(const std::string& link);

// The package name taken from a direct address (the last "/" piece, percent-decoded as UTF-8 or else
// as GBK; "temp.rar" without any "/"). plausible is false when the extension is longer than four characters.
struct PackageNameFromUrl {
    std::string name;
    bool plausible = true;
};
PackageNameFromUrl packageNameFromUrl(const std::string& url);

// What a share link resolved to: the package's address (empty on failure) and the name the service
// gave it (GBK; empty when it gave none).
struct ShareResolution {
    std::string address;
    std::string fileName;
};

// The network half of the resolution of context.online.DownloadLink: it asks the service, shows
// nothing and may run on any thread (the captcha window is reached through context).
ShareResolution ResolveShareLink(ResolverContext& context);
// The other half, on the window's thread: sets online.ResolvedUrl and online.PackageFileName. True when
// both are usable; otherwise the user has been asked whether to download by hand (and the browser
// opened on Yes).
bool AcceptShareResolution(const ShareResolution& resolution, OnlineState& online, Dialogs& dialogs, Browser& browser);

// Both halves at once.
bool ResolveDownloadLink(ResolverContext& context, Dialogs& dialogs, Browser& browser);

// The address a manual download opens: the link with every "#" shown as "#密码:" (GBK).
std::string manualDownloadAddress(const std::string& downloadLink);
// Opens manualDownloadAddress(downloadLink) in the default browser. Reads nothing else, so it may run on any thread.
void OpenManualDownload(const std::string& downloadLink, Browser& browser);
