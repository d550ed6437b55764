/*
 * Turns a share link into a direct download address and a file name. resolve opens a session,
 * answers the share code when the page asks for one and reads the page's embedded data. It then
 * posts the download call, fetching a captcha for the user when the service answers errno -20.
 * Each BaiduShare keeps its cookies in cookies_, merges what each answer sets and hands them to
 * the process store only at the end. A refused captcha makes ResolveBaiduLink discard the object
 * and start over.
 */
#include "online/Logging.h"
#include "online/OnlineState.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/CodePages.h"
#include "net/ComHttpRequest.h"
#include "net/CookieJar.h"
#include "net/HeaderText.h"
#include "net/TextSearch.h"
#include "net/UnixTime.h"
#include "net/UrlCoding.h"
#include "platform/AsciiText.h"
#include "platform/TextCodec.h"

namespace {

const std::string kWeb = std::string("http://") + ShareHosts::BaiduWeb;
const std::string kFiles = std::string("http://") + ShareHosts::BaiduFiles;
const std::string kTail = "&channel=chunlei&clienttype=0&web=1";

// One resolution's requests, carrying the share cookies from step to step.
class BaiduShare {
public:
    explicit BaiduShare(ResolverContext& context) : context_(context) {}

    // The direct address, empty on failure; restart is set when a typed captcha was refused.
    std::string resolve(const std::string& link, std::string& fileName, bool& restart);

private:
    // Each request sends cookies_ as it stands; cookies the answer sets land in cookiesOut only
    // when one is given, and the caller merges them.
    std::string get(const std::string& url, std::string* cookiesOut = nullptr)
    {
        HttpRequest request;
        request.url = url;
        request.cookies = cookies_;
        request.cookiesOut = cookiesOut;
        return FetchConverted(request);
    }
    std::string post(const std::string& url, const std::string& body, const std::string& headers = {},
                     std::string* cookiesOut = nullptr)
    {
        HttpRequest request;
        request.url = url;
        request.method = "POST";
        request.body = body;
        request.cookies = cookies_;
        request.cookiesOut = cookiesOut;
        request.extraHeaders = headers;
        return FetchConverted(request);
    }
    void merge(std::string received) { MergeCookies(cookies_, received); }
    bool verifyPassword(const std::string& address, const std::string& password);

    ResolverContext& context_;
    std::string cookies_; // name=value items joined by "; "
    std::string sekey_;   // the BDCLND cookie of a share opened with its password
};

bool BaiduShare::verifyPassword(const std::string& address, const std::string& password)
{
    std::string location;
    ComHttpRequest redirect;
    redirect.url = address;
    redirect.noRedirect = true;
    redirect.cookies = &cookies_;
    redirect.location = &location;
    SendComHttpRequest(redirect);
    // shareid and uk come from the Location the share address redirects to, which is why redirects
    // are not followed. When uk is not followed by '&', a second search is made with an empty
    // right marker.
    const std::string shareid = TextBetween(location, "shareid=", "&");
    std::string uk = TextBetween(location, "uk=", "&");
    if (uk.empty())
        uk = TextBetween(location, "uk=", "");

    std::string collected;
    const std::string recommend =
        get(kWeb + "/disk/cmsdata?do=recommend&time=" + CurrentUnixTimeText() + kTail, &collected);
    merge(collected);
    merge("recommendTime=" + JsonFieldText(recommend, "recommend") + JsonFieldText(recommend, "recommend_time"));

    collected.clear();
    // The code is posted with an empty vcode and the share address as Referer. The BDCLND cookie
    // from this answer is kept as sekey_ for the download call, and success is read from errno":0
    // in the answer.
    const std::string answer =
        post(kWeb + "/share/verify?shareid=" + shareid + "&uk=" + uk + "&t=" + CurrentUnixTimeText() + kTail,
             "pwd=" + password + "&vcode=", headerLine("Referer", address), &collected);
    merge(collected);
    sekey_ = CookieValue(collected, "BDCLND");
    return answer.find("errno\":0") != std::string::npos;
}

std::string BaiduShare::resolve(const std::string& link, std::string& fileName, bool& restart)
{
    // Both outputs are reset first, so a failure leaves no file name and no restart from an
    // earlier pass.
    restart = false;
    fileName.clear();
    const auto [address, password] = splitShareLink(link);

    // The first visit hands out the service's session cookies; nothing of the process store goes along.
    HttpRequest first;
    first.url = kWeb + "/disk/cmsdata?do=manual&ch=pan_focuspic&t=" + CurrentUnixTimeText();
    first.cookies = "null";
    first.cookiesOut = &cookies_;
    SendHttpRequest(first);

    std::string page = get(address);
    // A page asking for the extraction code is fetched again after the code is accepted, this time
    // with the cookies the verification set.
    if (page.find(gbk("请输入提取密码")) != std::string::npos) {
        if (!verifyPassword(address, password)) {
            logMissingMarker("baidu", "errno\":0 (share code refused)");
            return {};
        }
        page = get(address);
    }

    const std::string data = TextBetween(page, "yunData.setData(", ");");
    const std::string uk = JsonNumberText(data, "uk");
    const std::string shareid = JsonNumberText(data, "shareid");
    const std::string fsId = JsonNumberText(data, "fs_id");
    const std::string timestamp = JsonNumberText(data, "timestamp");
    std::string bdstoken = JsonFieldText(data, "bdstoken");
    // A missing bdstoken is sent as the literal text null.
    if (bdstoken.empty())
        bdstoken = "null";
    const std::string sign = JsonFieldText(data, "sign");
    const std::string appId = JsonFieldText(data, "app_id");
    // Without the page's signature the download call cannot succeed; it is not made.
    if (sign.empty() || timestamp.empty()) {
        // The logged marker names the first thing missing: the data block itself, then sign, then
        // timestamp.
        logMissingMarker("baidu", data.empty() ? "yunData.setData(" : sign.empty() ? "sign" : "timestamp");
        return {};
    }

    // A plantcookie request goes to the file host with the session cookies before the download
    // call.
    ComHttpRequest plant;
    plant.url = kFiles + "/rest/2.0/pcs/file?method=plantcookie&type=ett";
    plant.cookies = &cookies_;
    SendComHttpRequest(plant);

    const std::string download = kWeb + "/api/sharedownload?sign=" + sign + "&timestamp=" + timestamp
        + "&bdstoken=" + bdstoken + kTail + "&app_id=" + appId;
    // fid_list carries the file id in an escaped JSON array. The body's extra field carries the
    // escaped object {"sekey":"..."}, which is empty for a share without a code.
    const std::string files = "&uk=" + uk + "&primaryid=" + shareid + "&fid_list=%5B" + fsId + "%5D";
    std::string answer =
        post(download, "encrypt=0&extra=%7B%22sekey%22%3A%22" + sekey_ + "%22%7D&product=share" + files);

    // The captcha's cookies are merged before the retry.
    if (JsonNumberText(answer, "errno") == "-20") {
        std::string collected;
        const std::string captcha =
            get(kWeb + "/api/getcaptcha?prod=share&bdstoken=" + kTail + "&app_id=250528", &collected);
        merge(collected);
        const std::string vcodeStr = JsonFieldText(captcha, "vcode_str");
        // The image address arrives with JSON-escaped slashes, and removing the backslashes
        // restores it. The typed code is cleared first, so a code from an earlier captcha is never
        // sent.
        context_.online.CaptchaImageUrl = ReplaceText(JsonFieldText(captcha, "vcode_img"), "\\", "");
        context_.online.CaptchaCode.clear();
        if (!context_.online.CaptchaImageUrl.empty() && context_.openCaptchaWindow)
            context_.openCaptchaWindow();
        // The code is read right after the window call returns. With no code typed, the first
        // answer stands; it then has no dlink, which is logged below.
        const std::string code = withoutSpaces(context_.online.CaptchaCode);
        if (!code.empty()) {
            // The retry sends the typed code and vcode_str, with sekey_ URL-encoded; -20 again
            // means the code was refused.
            answer = post(download,
                          "encrypt=0&product=share&vcode_input=" + code + "&vcode_str=" + vcodeStr + files
                              + "&extra=%7B%22sekey%22%3A%22" + UrlEncode(sekey_) + "%3D%22%7D");
            if (JsonNumberText(answer, "errno") == "-20") {
                qCDebug(lcOnline).noquote() << "baidu share link: captcha refused, starting again";
                restart = true;
                return {};
            }
        }
    }

    // The download itself carries the share's cookies through the process store.
    StoreCookieString(kWeb, cookies_);
    // dlink is unescaped the same way. The file name comes from the page data and is set only when
    // an address was found.
    const std::string dlink = ReplaceText(JsonFieldText(answer, "dlink"), "\\", "");
    if (!dlink.empty())
        fileName = UnescapeUnicode(JsonFieldText(data, "server_filename"));
    else
        logMissingMarker("baidu", "dlink");
    return dlink;
}

} // namespace

std::string ResolveBaiduLink(const std::string& link, std::string& fileName, ResolverContext& context)
{
    // A refused captcha starts the whole sequence again, from the first visit, with a new captcha.
    std::string current = link;
    // The loop ends only when a pass does not ask for a restart; each pass builds a new
    // BaiduShare, so cookies_ and sekey_ start empty.
    for (;;) {
        bool restart = false;
        BaiduShare share(context);
        std::string address = share.resolve(current, fileName, restart);
        if (!restart)
            return address;
        // A non-empty DownloadLink in the online state replaces the link for the next pass;
        // otherwise the same link is tried again.
        if (!context.online.DownloadLink.empty())
            current = context.online.DownloadLink;
    }
}
