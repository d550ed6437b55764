/*
 * Builds the set of outside hosts from built-in defaults, each replaceable through an environment
 * variable, and forms a host's home-page address.
 */
#include "net/OutsideHosts.h"

#include <cstdlib>

namespace {

std::string hostOrOverride(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // An unset or empty variable keeps the default, so setting one to "" never blanks a host.
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

} // namespace

OutsideHosts OutsideHosts::fromEnvironment()
{
    OutsideHosts hosts;
    hosts.webTts = hostOrOverride("LANGQUE_HOST_WEB_TTS", "fanyi.baidu.com");
    hosts.makerSite = hostOrOverride("LANGQUE_HOST_MAKER_SITE", "www.langque.cn");
    hosts.service = hostOrOverride("LANGQUE_HOST_SERVICE", "api.langque.cn");
    hosts.productInfo = hostOrOverride("LANGQUE_HOST_PRODUCT_INFO", "soft.langque.cn");
    return hosts;
}

std::string homePageAddress(const std::string& host)
{
    return "http://" + host + "/";
}
