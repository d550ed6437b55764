/*
 * Turns a share-page link into the package's direct address. It fetches the page and keeps its
 * cookies, finds the link element's id, and strips commented-out lines that name it. It then joins
 * the script variable's value with the suffix the script appends. A download report goes out
 * before the name and address are handed back.
 */
#include "online/Logging.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/HeaderText.h"
#include "net/RandomText.h"
#include "net/TextSearch.h"
#include "platform/TextCodec.h"

#include <random>

namespace {

int randomBetween(int low, int high)
{
    // Each thread gets one generator, seeded once.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(low, high)(generator);
}

// The service counts downloads through this call, as its page does; the answer does not matter.
void reportDownload(const std::string& link, const std::string& cookies)
{
    HttpRequest report;
    report.url = std::string("https://") + ShareHosts::Lanzou + "/ajax2.php?action=down_process&file_id="
        + TextBetween(link, "com/", "") + "&cm=" + std::to_string(randomBetween(400, 1000)) + "|"
        + std::to_string(randomBetween(400, 1000)) + "&t=0." + RandomText(RandomKind::Digits, 15);
    // When the page set no cookies, the text null is sent, as the page request did.
    report.cookies = cookies.empty() ? std::string("null") : cookies;
    report.extraHeaders = "X-Requested-With: XMLHttpRequest\r\n" + headerLine("Referer", link);
    SendHttpRequest(report);
}

} // namespace

std::string ResolveLanzouLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    fileName.clear();
    std::string cookies;
    HttpRequest pageRequest;
    pageRequest.url = link;
    pageRequest.cookies = "null";
    pageRequest.cookiesOut = &cookies;
    std::string page = FetchConverted(pageRequest);

    const std::string name = TextBetween(page, gbk("文件名字：</span>"), "<br>");
    const std::string id = TextBetween(page, "getElementById('", "')");
    if (id.empty()) {
        logMissingMarker("lanzou", "getElementById('");
        return {};
    }
    // Commented-out script lines carry decoy addresses.
    page = ReplaceText(page, "//" + id, "");
    // Example: with "x.href = u + 'S'" and "var u = 'P'" in the page, variable is u, prefix is P,
    // suffix is S, and the address is PS.
    const std::string variable = TextBetween(page, id + ".href = ", " +");
    if (variable.empty()) {
        logMissingMarker("lanzou", "ID.href = ");
        return {};
    }
    const std::string prefix = TextBetween(page, "var " + variable + " = '", "'");
    const std::string suffix = TextBetween(page, id + ".href = " + variable + " + '", "'");
    // Only the prefix must be found; an empty suffix leaves the prefix as the whole address.
    if (prefix.empty()) {
        logMissingMarker("lanzou", "var VARIABLE = '");
        return {};
    }
    reportDownload(link, cookies);
    fileName = name;
    return prefix + suffix;
}
