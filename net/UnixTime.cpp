/*
 * Converts between calendar fields and Unix counts in seconds or milliseconds, optionally with the
 * epoch moved by eight hours, and formats the fields as text. Both directions go through a count
 * of days since the Unix epoch, computed by two civil-calendar helpers. floorDiv keeps negative
 * counts on the earlier day in both directions. The current-time functions read the system clock:
 * one returns machine-local fields, the other a decimal count.
 */
#include "net/UnixTime.h"

#include "net/RandomText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t eightHours = 8 * 3600;
constexpr std::int64_t farthestSeconds = std::int64_t{1} << 55;

// Division rounded toward negative infinity, not truncated as C++ does. For floorDiv(-1, 1000), q
// is 0, 0 * 1000 differs from -1 and the signs differ, so the result is -1; floorDiv(7, 2) stays
// 3.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return q * b != a && (a < 0) != (b < 0) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Months outside 1 to 12 roll into the year: month 13 adds one year and becomes 1, and month 0
    // takes one away and becomes 12.
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    // January and February count as the last months of the previous year, so the leap day falls at
    // the end of a year and the day-of-year formula needs no leap test.
    year -= month <= 2;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in a 400-year cycle, and the subtraction makes the epoch's
    // first day 0. That day becomes year 1969 after the shift, giving era 4 and dayOfEra 135080,
    // and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// Inverse of daysFromCivil; it writes only year, month and day and leaves the time fields to the
// caller. It uses the same March-based year, so month indexes 10 and 11 are January and February
// of the next year.
void civilFromDays(std::int64_t days, DateTime& dateTime)
{
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    dateTime.year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    dateTime.month = static_cast<int>(month);
    dateTime.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
}

std::int64_t epochOffset(bool eightHourEpoch)
{
    return eightHourEpoch ? eightHours : 0;
}

} // namespace

std::int64_t DateTimeToUnixTime(const DateTime& dateTime, bool inSeconds, bool eightHourEpoch)
{
    // eightHourEpoch subtracts eight hours, so fields read as a time eight hours ahead of UTC give
    // the true count: 08:00:00 on the epoch's first day becomes 0.
    const std::int64_t seconds = daysFromCivil(dateTime.year, dateTime.month, dateTime.day) * secondsPerDay
        + std::int64_t{dateTime.hour} * 3600 + std::int64_t{dateTime.minute} * 60 + dateTime.second
        - epochOffset(eightHourEpoch);
    if (inSeconds)
        return seconds;
    std::int64_t milliseconds = 0;
    // Multiplying the seconds by 1000 can overflow; the result then saturates at the bound of its
    // sign instead of wrapping.
    if (__builtin_mul_overflow(seconds, std::int64_t{1000}, &milliseconds))
        return seconds < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return milliseconds;
}

DateTime UnixTimeToDateTime(std::int64_t count, bool inSeconds, bool eightHourEpoch)
{
    // A count from outside (a service's reply time) may be anything: beyond about a billion years
    // either way it is held at that bound, so that neither the epoch shift nor the day arithmetic
    // overflows and the year still fits its field.
    const std::int64_t seconds =
        std::clamp(inSeconds ? count : floorDiv(count, 1000), -farthestSeconds, farthestSeconds)
        + epochOffset(eightHourEpoch);
    // Floor division keeps secondOfDay within 0 to 86399 for negative counts. A count of -1 in
    // milliseconds gives second -1, day -1 and secondOfDay 86399, the last second before the
    // epoch.
    const std::int64_t days = floorDiv(seconds, secondsPerDay);
    const std::int64_t secondOfDay = seconds - days * secondsPerDay;
    DateTime dateTime;
    civilFromDays(days, dateTime);
    dateTime.hour = static_cast<int>(secondOfDay / 3600);
    dateTime.minute = static_cast<int>(secondOfDay / 60 % 60);
    dateTime.second = static_cast<int>(secondOfDay % 60);
    return dateTime;
}

DateTime CurrentDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string CurrentUnixTimeText(bool secondsOnly)
{
    // The true Unix time: what DateTimeToUnixTime gives for the time now in China,
    // whatever zone this machine is set to.
    std::string text = std::to_string(static_cast<std::int64_t>(std::time(nullptr)));
    // Three random digits follow the seconds, giving a text shaped like a millisecond count whose
    // last three digits are not the clock's.
    if (!secondsOnly)
        text += RandomText(RandomKind::Digits, 3);
    return text;
}

std::string DateTimeText(const DateTime& dateTime)
{
    // The year is printed unpadded and the other fields are padded to two digits, so month 3
    // prints as 03; 80 bytes hold six ints of any value with their separators.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d:%02d", dateTime.year, dateTime.month, dateTime.day,
                  dateTime.hour, dateTime.minute, dateTime.second);
    return buffer;
}

std::string DateTimeText()
{
    return DateTimeText(CurrentDateTime());
}
