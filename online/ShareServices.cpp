/*
 * Matches a download link to a known cloud-drive service by domain, runs that service's resolver
 * and records the result in OnlineState. When the resolver gives no name, the package name is
 * taken from the address. When the address or a plausible name is missing, the user is offered a
 * manual download in the browser.
 */
#include "online/ShareServices.h"

#include "net/CodePages.h"
#include "net/UrlCoding.h"
#include "online/OnlineState.h"
#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "platform/TextCodec.h"

namespace {

// recognizeShareService takes the first entry whose domain occurs anywhere in the link, so order
// matters when one domain contains another. A null resolver makes a recognized link resolve to an
// empty address.
const ShareService services[ShareServiceCount] = {
    {"Weiyun", "weiyun.com", ResolveWeiyunLink},    {"Baidu Netdisk", "pan.baidu.com", ResolveBaiduLink},
    {"360 Yunpan", "yunpan.cn", ResolveYunpanLink}, {"Kuaipan", "kuaipan.cn", ResolveKuaipanLink},
    {"Xunlei", "xunlei.com", ResolveXunleiLink},    {"Weibo Vdisk", "vdisk.weibo.com", ResolveVdiskLink},
    {"WPS cloud drive", "wps.cn", ResolveWpsLink},  {"Lanzou cloud", "lanzous.com", ResolveLanzouLink},
};

bool askManualDownload(const char* question, const std::string& downloadLink, Dialogs& dialogs, Browser& browser)
{
    // Returns false whatever the answer: choosing Yes only opens the browser, and the caller
    // treats the download as not ready either way.
    if (dialogs.showBox({gbk(question), {}, BoxButtons::YesNo, BoxIcon::Information}))
        OpenManualDownload(downloadLink, browser);
    return false;
}

} // namespace

const ShareService* shareServices()
{
    return services;
}

const ShareService* recognizeShareService(const std::string& link)
{
    for (const ShareService& service : services) {
        if (link.find(service.domain) != std::string::npos)
            return &service;
    }
    return nullptr;
}

PackageNameFromUrl packageNameFromUrl(const std::string& url)
{
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return {"temp.rar", true};
    const std::string piece = url.substr(slash + 1);
    std::string name = piece;
    if (piece.find('%') != std::string::npos) {
        const std::string bytes = UrlDecode(piece);
        name = Utf8BytesToGbk(bytes);
        // A "?" stands for bytes that were not UTF-8: the name was written in the local code page.
        if (name.find('?') != std::string::npos)
            name = bytes;
    }
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    return {name, extension.size() <= 4};
}

ShareResolution ResolveShareLink(ResolverContext& context)
{
    const std::string link = context.online.DownloadLink;
    ShareResolution resolution{link, {}}; // a link of no known service is the address itself
    if (const ShareService* service = recognizeShareService(link))
        resolution.address =
            service->resolver != nullptr ? service->resolver(link, resolution.fileName, context) : std::string();
    return resolution;
}

bool ResolveDownloadLink(ResolverContext& context, Dialogs& dialogs, Browser& browser)
{
    return AcceptShareResolution(ResolveShareLink(context), context.online, dialogs, browser);
}

bool AcceptShareResolution(const ShareResolution& resolution, OnlineState& online, Dialogs& dialogs, Browser& browser)
{
    const std::string& address = resolution.address;
    std::string fileName = resolution.fileName;
    // Overwritten even with an empty address, so a failed resolution clears any earlier one.
    online.ResolvedUrl = address;
    if (address.empty()) {
        online.PackageFileName = fileName;
        return askManualDownload("提取软件下载地址失败，是否进行手动下载？", online.DownloadLink, dialogs, browser);
    }

    bool usable = true;
    if (fileName.empty()) {
        const PackageNameFromUrl derived = packageNameFromUrl(address);
        fileName = derived.name;
        if (!derived.plausible)
            usable = askManualDownload("获取软件文件名失败，是否进行手动下载？", online.DownloadLink, dialogs, browser);
    }
    online.PackageFileName = fileName;
    return usable;
}

std::string manualDownloadAddress(const std::string& downloadLink)
{
    // Every "#" is replaced, not just the first: "x#pw" becomes "x#", the label, then "pw".
    const std::string label = "#" + gbk("密码:");
    std::string address;
    for (const char c : downloadLink) {
        if (c == '#')
            address += label;
        else
            address += c;
    }
    return address;
}

void OpenManualDownload(const std::string& downloadLink, Browser& browser)
{
    // The address is built in GBK, so it is converted to UTF-8 before the browser gets it.
    browser.openUrl(utf8(manualDownloadAddress(downloadLink)));
}
