#include "net/CookieJar.h"

#include "net/TextSearch.h"
#include "net/UrlParts.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <vector>

namespace {

// An empty text gives no parts; a separator at the very end gives no empty last part.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty middle parts are kept: "a;;b" split on ";" gives "a", "" and "b".
    while (start < text.size()) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    return parts;
}

std::string storeAddress(const std::string& url)
{
    // Only the host is kept, so every path and scheme of a site maps to one store address.
    return "http://" + GetUrlHost(url, false);
}

// One cookie, as both stores of SetSystemCookie write it.
bool storeOneCookie(CookieStore& store, const std::string& url, const std::string& name, std::string value,
                    DateTime expiry)
{
    // An empty value is stored as "delete" with the fixed 1999 deletion expiry.
    if (value.empty()) {
        value = "delete";
        expiry = cookieDeletionDate();
    }
    // A default DateTime writes no expires attribute.
    if (!(expiry == DateTime{}))
        value += "; expires=" + FormatCookieExpiry(expiry);
    value += "; path=/";
    const std::string host = GetUrlHost(url, false);
    const std::string address = storeAddress(url);
    // The first store has no domain attribute, so it binds the cookie to the host alone; its
    // result is not used.
    store.setCookie(address, name, value);
    // The domain drops the host's first three characters: "pan.example.com" gives ".example.com".
    value += "; domain=" + (host.size() > 3 ? host.substr(3) : std::string());
    return store.setCookie(address, name, value);
}

// Deletes each cookie the host has now, once: a cookie that cannot be deleted (one stored under
// another path, say) does not keep the removal going.
void removeAllCookies(CookieStore& store, const std::string& url)
{
    // Names are taken untrimmed after the "; " joiner, so a name stored with a leading space
    // (as StoreCookieString does) is deleted by that same name.
    const std::string cookies = GetSystemCookies(store, url, {});
    for (const std::string& item : split(cookies, "; ")) {
        const size_t equals = item.find('=');
        // An item without "=", or with nothing before it, is skipped.
        if (equals != std::string::npos && equals > 0)
            storeOneCookie(store, url, item.substr(0, equals), {}, {});
    }
}

int weekday(const DateTime& date)
{
    // Days from 1970-01-01 (a Thursday) by the civil-calendar formula; 0 is Sunday.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    // Floor division, so that years below 0 fall into the right 400-year era.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A trace of 1970-01-01: y 1969, era 4, dayOfYear 306, dayOfEra 135080, days 0, and (0 + 7 +
    // 4) % 7 gives 4, Thursday.
    const long days = static_cast<long>(era) * 146097 + dayOfEra - 719468;
    // Adding 7 brings the negative remainders of dates before 1970 back into 0..6.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

} // namespace

std::string MergeCookies(std::string& jar, std::string& received)
{
    // Spaces are removed everywhere, inside names and values too, and both texts are written back
    // through the references.
    jar = withoutSpaces(jar);
    received = withoutSpaces(received);
    const std::vector<std::string> jarItems = split(jar, ";");
    std::vector<std::string> items = split(received, ";");
    std::vector<std::string> receivedNames;
    for (const std::string& item : items)
        receivedNames.push_back(CookieName(item));
    // A jar item is kept only when the answer has no item of its name, so received values win: jar
    // "a=1;b=2" with received "a=3" gives "a=3; b=2".
    for (const std::string& item : jarItems) {
        if (std::find(receivedNames.begin(), receivedNames.end(), CookieName(item)) == receivedNames.end())
            items.push_back(item);
    }

    std::string joined;
    for (const std::string& item : items) {
        // A received "x=deleted" removes x, because the jar's x was already left out by name.
        if (!endsWith(item, "=deleted"))
            joined += item + "; ";
    }
    if (!joined.empty())
        joined.resize(joined.size() - 2);

    std::vector<std::string> kept;
    // Only exact repeats are dropped; two items with one name but different values both stay.
    for (const std::string& item : split(joined, "; ")) {
        if (std::find(kept.begin(), kept.end(), item) == kept.end())
            kept.push_back(item);
    }
    std::string result;
    for (size_t i = 0; i < kept.size(); ++i)
        result += (i == 0 ? "" : "; ") + kept[i];
    jar = result;
    return result;
}

std::string CookieName(const std::string& item)
{
    return trimSpaces(item.substr(0, item.find('=')));
}

std::string CookieValue(const std::string& cookieText, const std::string& name)
{
    const std::string value = TextBetween(cookieText, name + "=", ";");
    return value.empty() ? TextBetween(cookieText, name + "=", "") : value;
}

std::string GetSystemCookies(const std::string& url, const std::string& name)
{
    return GetSystemCookies(ProcessCookieStore::instance(), url, name);
}

std::string GetSystemCookies(CookieStore& store, const std::string& url, const std::string& name)
{
    // When the store has no cookies for the host, the result is empty with or without a name.
    const std::optional<std::string> cookies = store.cookieString(storeAddress(url));
    if (!cookies)
        return {};
    if (name.empty())
        return *cookies;
    // The name is found as a substring, case-insensitively, and the value starts one character
    // after it and runs to the next ";": in "sid=1; id=2" the name "id" is first found inside
    // "sid", giving "1".
    const size_t at = findNoCase(*cookies, name);
    if (at == std::string::npos)
        return {};
    const size_t begin = at + name.size() + 1;
    const size_t end = std::min(cookies->find(';', at), cookies->size());
    return begin < end ? cookies->substr(begin, end - begin) : std::string();
}

bool SetSystemCookie(const std::string& url, const std::string& name, const std::string& value, const DateTime& expiry)
{
    return SetSystemCookie(ProcessCookieStore::instance(), url, name, value, expiry);
}

bool SetSystemCookie(CookieStore& store, const std::string& url, const std::string& name, const std::string& value,
                     const DateTime& expiry)
{
    // An empty name removes everything and gives true, whatever the single deletes returned.
    if (name.empty()) {
        removeAllCookies(store, url);
        return true;
    }
    return storeOneCookie(store, url, name, value, expiry);
}

bool StoreCookieString(const std::string& url, const std::string& cookieText, const DateTime& expiry)
{
    return StoreCookieString(ProcessCookieStore::instance(), url, cookieText, expiry);
}

bool StoreCookieString(CookieStore& store, const std::string& url, const std::string& cookieText,
                       const DateTime& expiry)
{
    bool result = false;
    // Items are split on ";" with their spaces kept, so in "a=1; b=2" the second name is " b".
    for (const std::string& item : split(cookieText, ";")) {
        if (item.find('=') == std::string::npos)
            continue;
        const std::vector<std::string> parts = split(item, "=");
        if (parts.size() < 2)
            continue;
        // parts[1] is the text between the first and second "="; only the last store's result is
        // kept.
        result = SetSystemCookie(store, url, parts[0], parts[1], expiry);
    }
    return result;
}

std::string FormatCookieExpiry(const DateTime& date)
{
    static const char* const weekdays[] = {"Sun, ", "Mon, ", "Tue, ", "Wed, ", "Thu, ", "Fri, ", "Sat, "};
    static const char* const months[] = {"Jan-", "Feb-", "Mar-", "Apr-", "May-", "Jun-",
                                         "Jul-", "Aug-", "Sep-", "Oct-", "Nov-", "Dec-"};
    // A month outside 1..12 leaves the month word out.
    const char* month = date.month >= 1 && date.month <= 12 ? months[date.month - 1] : "";
    return weekdays[weekday(date)] + std::to_string(date.day) + "-" + month + std::to_string(date.year) + " "
        + std::to_string(date.hour) + ":" + std::to_string(date.minute) + ":" + std::to_string(date.second) + " GMT";
}

DateTime cookieDeletionDate()
{
    return DateTime{1999, 1, 1, 1, 1, 1};
}
