/*
 * Turns a share link of this drive service into a direct download address in two requests. The
 * share page supplies the appid, file name and keys. A JSON outlink request built from them is
 * POSTed, and the answer gives the address and a cookie. The cookie goes into the process-wide
 * cookie store, so later requests to the drive domain carry it. A missing marker is logged and
 * gives an empty address with fileName left empty.
 */
#include "online/Logging.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/CookieStore.h"
#include "net/RandomText.h"
#include "net/TextSearch.h"
#include "net/UrlCoding.h"

namespace {

// The outlink request as the share page's script builds it; the appid goes in unquoted.
constexpr const char* kRequestTemplate =
    "{\"req_header\":{\"cmd\":12023,\"appid\":%appid%,\"version\":2,\"major_version\":2,\"device_info\":"
    "\"{\\\"browser\\\":\\\"chrome\\\"}\"},\"req_body\":{\"ReqMsg_body\":{\"weiyun.WeiyunSharePartDownloadMsgReq_"
    "body\":{\"share_key\":\"%share_key%\",\"pwd\":\"\",\"pack_name\":\"%file_name%\",\"pdir_key\":\"%pdir_key%\","
    "\"file_list\":[{\"file_id\":\"%file_id%\",\"pdir_key\":\"%pdir_key%\"}]}}}}";

// Fills each placeholder of the template in turn; %pdir_key% appears twice, for the folder and
// again inside the file list. The values go in as they are, and the caller URL-encodes the
// finished text.
std::string WeiyunRequestText(const std::string& appid, const std::string& fileName, const std::string& shareKey,
                              const std::string& pdirKey, const std::string& fileId)
{
    std::string text = ReplaceText(kRequestTemplate, "%appid%", appid);
    text = ReplaceText(text, "%file_name%", fileName);
    text = ReplaceText(text, "%share_key%", shareKey);
    text = ReplaceText(text, "%pdir_key%", pdirKey);
    return ReplaceText(text, "%file_id%", fileId);
}

} // namespace

std::string ResolveWeiyunLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    // Cleared first, so every failing return leaves it empty; it takes the page's name only once
    // an address is found.
    fileName.clear();
    const std::string page = FetchPage(link);
    const std::string appid = TextBetween(page, "window.APPID = ", ";");
    const std::string name = JsonFieldText(page, "file_name");
    const std::string shareKey = JsonFieldText(page, "share_key");
    const std::string pdirKey = JsonFieldText(page, "pdir_key");
    const std::string fileId = JsonFieldText(page, "file_id");
    // pdir_key and file_name are not required and may go into the request empty; when several
    // required markers are missing, the log names the first of appid, share_key, file_id.
    if (appid.empty() || shareKey.empty() || fileId.empty()) {
        logMissingMarker("weiyun", appid.empty() ? "window.APPID = " : shareKey.empty() ? "share_key" : "file_id");
        return {};
    }

    // The same plain-http host string builds the request URL, the Referer and the cookie's URL.
    const std::string host = std::string("http://") + ShareHosts::WeiyunUser;
    HttpRequest request;
    // The _ parameter gets nine random letters and digits, so each request has a different URL.
    request.url = host
        + "/newcgi/outlink.fcg?cmd=12023&g_tk=5381&callback=X_POST&_=" + RandomText(RandomKind::LettersAndDigits, 9);
    request.method = "POST";
    // The whole JSON request travels URL-encoded as the single form field data.
    request.body = "data=" + encodeURIComponent(WeiyunRequestText(appid, name, shareKey, pdirKey, fileId));
    request.extraHeaders = "Referer: " + host + "/cdr_proxy.html\r\n";
    const std::string answer = FetchConverted(request);

    const std::string cookieName = TextBetween(answer, "cookie_name\": \"", "\"");
    const std::string cookieValue = TextBetween(answer, "cookie_value\": \"", "\"");
    const std::string address = TextBetween(answer, "download_url\": \"", "\"");
    // Only download_url decides success; an answer without a cookie name just skips the cookie
    // step.
    if (address.empty()) {
        logMissingMarker("weiyun", "download_url\": \"");
        return {};
    }
    // The download host checks this cookie; it is set for the whole drive domain.
    if (!cookieName.empty())
        ProcessCookieStore::instance().setCookie(
            host + "/", cookieName, cookieValue + "; domain=" + ShareHosts::WeiyunCookieDomain + "; path=/");
    fileName = name;
    return address;
}
