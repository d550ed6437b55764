#pragma once

#include "online/Authcode.h"

#include <functional>
#include <string>

class Dialogs;
struct OnlineState;

// "https://" + the product-information host + the service's path.
std::string productInfoEndpoint();

// The key shared with the product-information service.
std::string productInfoKey();

// The plain request text for a query type: "type=" + type + "&sid=" + softwareId.
std::string productInfoRequest(const std::string& type, int softwareId);

// Asks the product-information service; the deciphered answer (GBK), empty on any failure. While it
// waits, the calling thread's Qt events are processed.
std::string QueryProductInfo(const std::string& type, int softwareId, const std::string& key,
                             const std::string& endpoint = productInfoEndpoint(),
                             const AuthcodeClock& clock = AuthcodeClock::now());

// Sets DownloadLink and UpdateHistory (a placeholder for an empty history), then runs the window opener,
// which shows the update window modally. Returns what the opener returns: false when the program is to end.
bool OpenUpdateWindow(OnlineState& online, const std::string& downlink, const std::string& content,
                      const std::function<bool()>& openWindow);

// The start-up check: asks the service, fills online.productInfo, announces a version other than
// localVersion and opens the update window. Every failure ends the check silently. Returns false when the
// update window ended the program, true when start-up is to go on.
bool CheckForUpdate(OnlineState& online, const std::string& localVersion, int softwareId, Dialogs& dialogs,
                    const std::function<bool()>& openWindow, const std::string& endpoint = productInfoEndpoint());
