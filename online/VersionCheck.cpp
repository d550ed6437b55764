#include "online/VersionCheck.h"

#include "net/HttpRequest.h"
#include "net/OutsideHosts.h"
#include "net/TextSearch.h"
#include "online/AnswerText.h"
#include "online/OnlineState.h"
#include "platform/Dialogs.h"
#include "platform/TextCodec.h"

std::string productInfoEndpoint()
{
    return "https://" + OutsideHosts::current().productInfo + "/softapi/index.php/api/Api/softinfo";
}

std::string productInfoKey()
{
    // Kept out of the binary's plain strings.
    const char letters[] = {static_cast<char>(76), static_cast<char>(113), static_cast<char>(84),
                            static_cast<char>(116), static_cast<char>(115)};
    return std::string(letters, sizeof letters) + std::to_string(2000 + 16);
}

std::string productInfoRequest(const std::string& type, int softwareId)
{
    return "type=" + type + "&sid=" + std::to_string(softwareId);
}

std::string QueryProductInfo(const std::string& type, int softwareId, const std::string& key,
                             const std::string& endpoint, const AuthcodeClock& clock)
{
    HttpRequest request;
    request.url = endpoint;
    request.method = "POST";
    request.body = "key=" + EscapeFormValue(AuthcodeEncode(productInfoRequest(type, softwareId), key, 0, clock));
    request.cookies = "null";
    request.pumpMessages = true;
    const std::string answer = SendHttpRequest(request, UserAgent::ProductInfo);
    if (answer.empty())
        return {};
    const std::string plain = AuthcodeDecode(answerText(answer), key, clock);
    return plain.empty() ? std::string() : answerText(plain);
}

bool OpenUpdateWindow(OnlineState& online, const std::string& downlink, const std::string& content,
                      const std::function<bool()>& openWindow)
{
    online.DownloadLink = downlink;
    online.UpdateHistory = content.empty() ? gbk("<--暂无更新历史记录-->") : content;
    return openWindow();
}

bool CheckForUpdate(OnlineState& online, const std::string& localVersion, int softwareId, Dialogs& dialogs,
                    const std::function<bool()>& openWindow, const std::string& endpoint)
{
    if (online.ProductInfoKey.empty())
        online.ProductInfoKey = productInfoKey();
    const std::string answer = QueryProductInfo("softinfo", softwareId, online.ProductInfoKey, endpoint);
    if (answer.empty())
        return true;
    ProductInfo& info = online.productInfo;
    info.version = JsonFieldText(answer, "version");
    info.downlink = JsonFieldText(answer, "downlink");
    info.content = JsonFieldText(answer, "content");
    info.sname = JsonFieldText(answer, "sname");
    info.isupdate = JsonFieldText(answer, "isupdate");
    info.sha256 = JsonFieldText(answer, "sha256");
    if (info.version.empty() || localVersion.empty() || info.version == localVersion)
        return true;
    if (info.isupdate == "0") {
        const std::string question = gbk("发现新版本V") + info.version + gbk("，是否开始自动更新！");
        if (!dialogs.showBox({question, {}, BoxButtons::YesNo, BoxIcon::Information}))
            return true;
    } else {
        dialogs.showBox({gbk("发现新版本V") + info.version + gbk("，点击确定开始自动更新！"),
                         {},
                         BoxButtons::Ok,
                         BoxIcon::Information});
    }
    return OpenUpdateWindow(online, info.downlink, info.content, openWindow);
}
