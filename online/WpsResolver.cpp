/*
 * Resolves a share link through two GET requests keyed by the id after "view/l/". The public_info
 * call gives the file name as fname, and the download call gives the address as url.
 */
#include "online/Logging.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/TextSearch.h"
#include "net/UnixTime.h"

std::string ResolveWpsLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    fileName.clear();
    const std::string id = TextBetween(link, "view/l/", "");
    if (id.empty()) {
        logMissingMarker("wps", "view/l/");
        return {};
    }
    const std::string api = std::string("https://") + ShareHosts::WpsApi;
    const std::string name = JsonFieldText(FetchPage(api + "/api/v3/links/" + id + "/public_info"), "fname");
    const std::string address =
        ReplaceText(JsonFieldText(FetchPage(api + "/api/links/" + id + "/download?_=" + CurrentUnixTimeText()), "url"),
                    "\\u0026", "&");
    // The name is kept only alongside an address.
    if (!address.empty())
        fileName = name;
    else
        logMissingMarker("wps", "url");
    return address;
}
