/*
 * Resolves a share page to a download address: the page's entry id and file name are read from
 * fixed markers, and the id is placed into the scheduler's address.
 */
#include "online/Logging.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/TextSearch.h"

std::string ResolveKuaipanLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    fileName.clear();
    const std::string page = FetchPage(link);
    const std::string entryId = TextBetween(page, "entryId = \"", "\"");
    // No id means the marker is logged and both the result and the name stay empty.
    if (entryId.empty()) {
        logMissingMarker("kuaipan", "entryId = \"");
        return {};
    }
    fileName = TextBetween(page, "fname = \"", "\"");
    // The pickup code stays empty: a public share needs none.
    return std::string("http://") + ShareHosts::KuaipanScheduler + "/cdlsched/getdl?fid=" + entryId
        + "&acc_params=entryid:" + entryId + ",pickupCode:";
}
