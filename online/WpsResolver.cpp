#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/TextSearch.h"
#include "net/UnixTime.h"

std::string ResolveWpsLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    fileName.clear();
    const std::string id = TextBetween(link, "view/l/", "");
    if (id.empty())
        return {};
    const std::string api = std::string("https://") + ShareHosts::WpsApi;
    const std::string name = JsonFieldText(FetchPage(api + "/api/v3/links/" + id + "/public_info"), "fname");
    std::string address =
        JsonFieldText(FetchPage(api + "/api/links/" + id + "/download?_=" + CurrentUnixTimeText()), "url");
    for (size_t at = address.find("\\u0026"); at != std::string::npos; at = address.find("\\u0026", at + 1))
        address.replace(at, 6, "&");
    if (!address.empty())
        fileName = name;
    return address;
}
