/*
 * Resolves a vdisk share in two requests. The share page gives the SIGN value and the copy
 * reference. A stat request sends these back, with the page as referrer and the current Unix time.
 * The second entry of download_list in its answer is the address, and the title field gives the
 * file name. A missing piece is logged and yields empty text.
 */
#include "online/Logging.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/CodePages.h"
#include "net/HeaderText.h"
#include "net/TextSearch.h"
#include "net/UnixTime.h"

std::string ResolveVdiskLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    fileName.clear();
    const std::string page = FetchPage(link);
    const std::string sign = TextBetween(page, "var SIGN = '", "'");
    const std::string copyref = TextBetween(page, "data-copyref='", "'");
    if (sign.empty() || copyref.empty()) {
        logMissingMarker("vdisk", sign.empty() ? "var SIGN = '" : "data-copyref='");
        return {};
    }

    HttpRequest stat;
    stat.url = std::string("http://") + ShareHosts::Vdisk + "/api/weipan/fileopsStatCount?link=" + copyref
        + "&ops=download&wpSign=" + sign + "&_=" + CurrentUnixTimeText();
    stat.extraHeaders = headerLine("Referer", link);
    const std::string answer = FetchConverted(stat);
    // The list's second address is the one that serves the file to a browser.
    const std::string list = TextBetween(answer, "download_list", "],");
    const std::string address = ReplaceText(TextBetween(list, ",\"", "\""), "\\", "");
    if (address.empty()) {
        logMissingMarker("vdisk", "download_list");
        return {};
    }
    fileName = UnescapeUnicode(JsonFieldText(answer, "title"));
    return address;
}
