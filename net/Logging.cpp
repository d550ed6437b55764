/*
 * Declares the network log category, which shows only warnings and above unless rules enable more,
 * and trims an address before it is logged.
 */
#include "net/Logging.h"

#include <QString>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNet, "langque.net", QtWarningMsg)

QString loggableAddress(const std::string& url)
{
    std::string address = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = address.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = std::min(address.find('/', hostStart), address.size());
    const size_t at = address.rfind('@', pathStart == 0 ? 0 : pathStart - 1);
    if (at != std::string::npos && at >= hostStart)
        address.erase(hostStart, at + 1 - hostStart);
    return QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()));
}
