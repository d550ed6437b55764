/*
 * Reads the address and name straight from the share page's file_url and file_name attributes in
 * one request; without an address the name is empty and the marker is logged.
 */
#include "online/Logging.h"
#include "online/ShareAnswers.h"
#include "online/ShareServices.h"

#include "net/TextSearch.h"

std::string ResolveXunleiLink(const std::string& link, std::string& fileName, ResolverContext&)
{
    const std::string page = FetchPage(link);
    const std::string address = TextBetween(page, "file_url=\"", "\"");
    fileName = address.empty() ? std::string() : TextBetween(page, "file_name=\"", "\"");
    if (address.empty())
        logMissingMarker("xunlei", "file_url=\"");
    return address;
}
