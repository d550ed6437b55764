/*
 * Resolves a share link that may carry a password. splitShareLink gives the address and the code,
 * and an address on the short domain is first replaced by its redirect target. A page that asks
 * for the code gets a verifyPassword POST and is then fetched again. The page's surl, nid, name
 * and token go into a downloadfile POST. Its downloadurl, with backslashes removed, is the result.
 * Each failing step logs its marker and returns empty.
 */
#include "online/Logging.h"
#include "online/OnlineState.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/ComHttpRequest.h"
#include "net/TextSearch.h"
#include "platform/TextCodec.h"

namespace {

// The short address of a share that asks for its code: the link's last piece before the password.
std::string shortUrlOf(const std::string& link)
{
    const size_t slash = link.rfind('/');
    const size_t hash = link.rfind('#');
    if (slash != std::string::npos && hash != std::string::npos && hash > slash + 1)
        return link.substr(slash + 1, hash - slash - 1);
    const size_t first = link.find('/');
    return first == std::string::npos ? std::string() : link.substr(first + 1);
}

// Where the short link sends a browser; empty when the answer names no target.
std::string redirectTarget(std::string address)
{
    // An https prefix becomes http before the request is sent.
    if (address.rfind("https:", 0) == 0)
        address.replace(0, 6, "http:");
    std::string location;
    ComHttpRequest request;
    request.url = address;
    // Redirects are not followed, so the target is read from the Location header into location.
    request.noRedirect = true;
    request.location = &location;
    SendComHttpRequest(request);
    // Without a Location line the operation hands back the whole header text instead.
    if (location.rfind("http://", 0) != 0 && location.rfind("https://", 0) != 0) {
        logMissingMarker("yunpan", "Location: http");
        return {};
    }
    return location;
}

} // namespace

std::string ResolveYunpanLink(const std::string& link, std::string& fileName, ResolverContext& context)
{
    fileName.clear();
    auto [address, password] = splitShareLink(link);

    // Only addresses on the short domain go through the redirect first.
    if (address.find("yunpan.cn") != std::string::npos) {
        address = redirectTarget(address);
        if (address.empty())
            return {};
        // A manual download then opens the share's real page.
        context.online.DownloadLink = address;
    }
    // Taken from the resolved address, so the verify and download POSTs go to the real page's
    // host.
    const std::string host = TextBetween(address, "://", "/");
    std::string page = FetchPage(address);

    // The prompt is converted with gbk() before the search, so it matches the page's bytes in that
    // encoding.
    if (page.find(gbk("请输入提取码")) != std::string::npos) {
        HttpRequest verify;
        verify.url = "http://" + host + "/share/verifyPassword";
        verify.method = "POST";
        // shortUrlOf reads the original link, not the resolved address.
        verify.body = "shorturl=" + shortUrlOf(link) + "&linkpassword=" + password;
        // Any answer without errno 0 counts as refused; after success the page is fetched again
        // for the unlocked fields.
        if (FetchConverted(verify).find("errno\":0") == std::string::npos) {
            logMissingMarker("yunpan", "errno\":0 (share code refused)");
            return {};
        }
        page = FetchPage(address);
    }

    const std::string surl = TextBetween(page, "surl : '", "'");
    const std::string nid = TextBetween(page, "nid : '", "'");
    const std::string name = TextBetween(page, "name : '", "'");
    const std::string token = TextBetween(page, "token: '", "'");
    // Only surl and nid are required; an empty name or token goes on as it is.
    if (surl.empty() || nid.empty()) {
        logMissingMarker("yunpan", surl.empty() ? "surl : '" : "nid : '");
        return {};
    }

    HttpRequest download;
    download.url = "http://" + host + "/share/downloadfile/";
    download.method = "POST";
    download.body = "shorturl=" + surl + "&nid=" + nid + "&download_permit_token=" + token;
    const std::string address2 = ReplaceText(JsonFieldText(FetchConverted(download), "downloadurl"), "\\", "");
    if (address2.empty()) {
        logMissingMarker("yunpan", "downloadurl");
        return {};
    }
    fileName = name;
    return address2;
}
