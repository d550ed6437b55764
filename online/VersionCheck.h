#pragma once

#include "net/BackgroundJob.h"
#include "online/Authcode.h"
#include "online/OnlineState.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class Dialogs;

// "https://" + the product-information host + the service's path.
std::string productInfoEndpoint(const std::string& host);

// The key shared with the product-information service.
std::string productInfoKey();

// The plain request text for a query type: "type=" + type + "&sid=" + softwareId.
std::string productInfoRequest(const std::string& type, int softwareId);

// Asks the product-information service; the deciphered answer (GBK), empty on any failure. A thrown
// switch ends the wait at once.
std::string QueryProductInfo(const std::string& type, int softwareId, const std::string& key,
                             const std::string& endpoint, const AuthcodeClock& clock = AuthcodeClock::now(),
                             std::shared_ptr<const CancelSwitch> cancel = nullptr);

// Fills the fields of an answer; a missing field is empty.
void ReadProductInfo(ProductInfo& info, const std::string& answer);

// Sets DownloadLink and UpdateHistory (a placeholder for an empty history), then runs the window opener,
// which shows the update window modally. Returns what the opener returns: false when the program is to end.
bool OpenUpdateWindow(OnlineState& online, const std::string& downlink, const std::string& content,
                      const std::function<bool()>& openWindow);

// How an update the service calls mandatory ("isupdate" other than "0") is put to the user.
enum class MandatoryUpdate {
    Forced,  // announced with OK alone, then the update window
    Offered, // asked as an optional one is: the user of an installed copy may decline it
};

// Announces a version in productInfo other than localVersion and opens the update window. Returns
// false when the update window ended the program, true when the program goes on.
bool OfferUpdate(OnlineState& online, const std::string& localVersion, Dialogs& dialogs,
                 const std::function<bool()>& openWindow, MandatoryUpdate mandatory = MandatoryUpdate::Forced);

// The check of every start, as a background job: start() sends the query from a worker thread and returns
// at once. When the answer has come, on the GUI thread, productInfo is filled and `answered` runs (the
// title takes the product name); then, as soon as no other modal window is open, OfferUpdate runs and
// `finished` hears whether the program goes on. A failed query ends the check silently: neither runs.
// cancel() withdraws the check at once, as the job's end does; cancelled while the notice is up, the
// update window is not opened and `finished` does not run.
class VersionCheck {
public:
    struct Handlers {
        std::function<void()> answered;
        std::function<bool()> openUpdateWindow;
        std::function<void(bool goOn)> finished;
    };

    VersionCheck(OnlineState& online, Dialogs& dialogs, std::string endpoint);

    void start(const std::string& localVersion, int softwareId, MandatoryUpdate mandatory, Handlers handlers);
    void cancel();
    // From start() until the offer has begun, or the check ended silently or was cancelled.
    bool running() const { return query_.running() || offerPending_; }

private:
    void offerWhenNoModalWindow();

    OnlineState& online_;
    Dialogs& dialogs_;
    std::string endpoint_;
    std::string localVersion_;
    MandatoryUpdate mandatory_ = MandatoryUpdate::Forced;
    Handlers handlers_;
    ResultJob<std::string> query_;
    QTimer offerRetry_;
    bool offerPending_ = false;
    unsigned cancellations_ = 0;
};
