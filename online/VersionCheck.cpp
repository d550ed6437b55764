/*
 * Asks the product-info service for the latest version and offers the update. VersionCheck::start
 * copies the key, endpoint and id into a worker that posts an authcode-encoded form and deciphers
 * the answer. The answer is passed to ReadProductInfo. offerWhenNoModalWindow then retries every
 * 200 ms until no modal window is up, and OfferUpdate asks the user and opens the update window.
 * cancel() stops the query and the retry and bumps a counter that an offer already in progress
 * compares against.
 */
#include "online/VersionCheck.h"

#include "net/HttpRequest.h"
#include "net/Logging.h"
#include "net/TextSearch.h"
#include "online/AnswerText.h"
#include "online/Logging.h"
#include "online/OnlineState.h"
#include "platform/Dialogs.h"
#include "platform/TextCodec.h"

#include <QApplication>

std::string productInfoEndpoint(const std::string& host)
{
    return "https://" + host + "/softapi/index.php/api/Api/softinfo";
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
                             const std::string& endpoint, const AuthcodeClock& clock,
                             std::shared_ptr<const CancelSwitch> cancel)
{
    HttpRequest request;
    request.url = endpoint;
    request.method = "POST";
    // The whole request travels as one form field: "type=...&sid=..." is encoded with the key and
    // the clock, then escaped for the form body.
    request.body = "key=" + EscapeFormValue(AuthcodeEncode(productInfoRequest(type, softwareId), key, 0, clock));
    request.cookies = "null";
    request.cancel = std::move(cancel);
    const std::string answer = SendHttpRequest(request, UserAgent::ProductInfo);
    if (answer.empty()) {
        qCDebug(lcOnline).noquote() << "version check: no answer from" << loggableAddress(endpoint);
        return {};
    }
    const std::string plain = AuthcodeDecode(answerText(answer), key, clock);
    if (plain.empty())
        qCDebug(lcOnline).noquote() << "version check: the answer of" << answer.size()
                                    << "bytes could not be deciphered";
    // An answer that cannot be deciphered stays empty; otherwise the deciphered text goes through
    // answerText, as the raw answer did.
    return plain.empty() ? std::string() : answerText(plain);
}

void ReadProductInfo(ProductInfo& info, const std::string& answer)
{
    info.version = JsonFieldText(answer, "version");
    info.downlink = JsonFieldText(answer, "downlink");
    info.content = JsonFieldText(answer, "content");
    info.sname = JsonFieldText(answer, "sname");
    info.isupdate = JsonFieldText(answer, "isupdate");
    info.sha256 = JsonFieldText(answer, "sha256");
}

bool OpenUpdateWindow(OnlineState& online, const std::string& downlink, const std::string& content,
                      const std::function<bool()>& openWindow)
{
    online.DownloadLink = downlink;
    // A placeholder history stands in when the service sent none.
    online.UpdateHistory = content.empty() ? gbk("<--暂无更新历史记录-->") : content;
    // With no window opener, the update counts as going on.
    return openWindow ? openWindow() : true;
}

bool OfferUpdate(OnlineState& online, const std::string& localVersion, Dialogs& dialogs,
                 const std::function<bool()>& openWindow, MandatoryUpdate mandatory)
{
    const ProductInfo& info = online.productInfo;
    // No offer when either version is unknown or they match; any difference, not only a newer
    // version, leads on.
    if (info.version.empty() || localVersion.empty() || info.version == localVersion)
        return true;
    // isupdate "0", or an offered mandatory update, gives a Yes/No question, and No returns true
    // without a window; otherwise there is only OK, and the window always opens.
    if (info.isupdate == "0" || mandatory == MandatoryUpdate::Offered) {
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

VersionCheck::VersionCheck(OnlineState& online, Dialogs& dialogs, std::string endpoint)
    : online_(online), dialogs_(dialogs), endpoint_(std::move(endpoint))
{
    offerRetry_.setSingleShot(true);
    offerRetry_.setInterval(200);
    QObject::connect(&offerRetry_, &QTimer::timeout, [this] { offerWhenNoModalWindow(); });
}

void VersionCheck::start(const std::string& localVersion, int softwareId, MandatoryUpdate mandatory, Handlers handlers)
{
    // A previous check is dropped first, so its answer cannot bring a second offer.
    cancel();
    // The key is built only when the online values hold none yet.
    if (online_.ProductInfoKey.empty())
        online_.ProductInfoKey = productInfoKey();
    localVersion_ = localVersion;
    mandatory_ = mandatory;
    handlers_ = std::move(handlers);
    // The worker reads nothing of the program's state: what it needs is copied here.
    query_.start(
        [key = online_.ProductInfoKey, endpoint = endpoint_, softwareId](const std::shared_ptr<const CancelSwitch>& c) {
            return QueryProductInfo("softinfo", softwareId, key, endpoint, AuthcodeClock::now(), c);
        },
        [this](std::string answer) {
            // Without an answer nothing is offered, and finished is not called either.
            if (answer.empty())
                return;
            ReadProductInfo(online_.productInfo, answer);
            if (handlers_.answered)
                handlers_.answered();
            offerPending_ = true;
            offerWhenNoModalWindow();
        });
}

void VersionCheck::cancel()
{
    query_.cancel();
    offerRetry_.stop();
    offerPending_ = false;
    ++cancellations_;
}

void VersionCheck::offerWhenNoModalWindow()
{
    // A notice over a file dialog or the feedback window, which the user is busy with, waits for it to close.
    if (QApplication::activeModalWidget() != nullptr) {
        // The single-shot timer tries again in 200 ms, for as long as a modal window is up.
        offerRetry_.start();
        return;
    }
    offerPending_ = false;
    // The window may close while the notice is up (a termination signal): the update window then stays shut.
    const unsigned cancellations = cancellations_;
    const auto open = [this, cancellations] {
        // If cancel() ran while OfferUpdate's notice was open, the counts differ and open()
        // returns true without opening anything.
        return cancellations != cancellations_ || !handlers_.openUpdateWindow || handlers_.openUpdateWindow();
    };
    const bool goOn = OfferUpdate(online_, localVersion_, dialogs_, open, mandatory_);
    // finished is skipped as well when the check was cancelled meanwhile.
    if (handlers_.finished && cancellations == cancellations_)
        handlers_.finished(goOn);
}
