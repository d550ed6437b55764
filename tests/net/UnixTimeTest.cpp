/*
 * Converts between DateTime fields and Unix counts in both directions, checked against one shared
 * table of rows in seconds or milliseconds. Each row counts either from midnight or from an epoch
 * eight hours later. Further tests cover fields that carry over into the next unit, a round trip
 * across two centuries and independence from the machine's time zone. They also cover extreme
 * counts, DateTimeText padding and the current-time helpers.
 */
#include "net/UnixTime.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

// inSeconds false means the count is in milliseconds. With eightHourEpoch, count 0 is 08:00:00 on
// the epoch day, so the same clock reading gives a count 28800 smaller. For example, 10:40 with
// this epoch and 2:40 from midnight both give 1500000000.
struct Row {
    const char* name;
    DateTime dateTime;
    bool inSeconds;
    bool eightHourEpoch;
    std::int64_t count;
};

// Both conversion tests use every row, so each row must round-trip exactly in both directions. The
// zero-date row equals a default DateTime, as the DateTimeText test shows.
const Row rows[] = {
    {"one second after the epoch", {1970, 1, 1, 8, 0, 1}, true, true, 1},
    {"the epoch", {1970, 1, 1, 8, 0, 0}, true, true, 0},
    {"midnight epoch", {1970, 1, 1, 0, 0, 0}, true, false, 0},
    {"midnight is before the China epoch", {1970, 1, 1, 0, 0, 0}, true, true, -28800},
    {"reply time example", {2017, 7, 14, 10, 40, 0}, true, true, 1500000000},
    {"same moment from midnight", {2017, 7, 14, 2, 40, 0}, true, false, 1500000000},
    {"milliseconds", {2017, 7, 14, 10, 40, 0}, false, true, 1500000000000},
    {"leap day 2000", {2000, 2, 29, 8, 0, 0}, true, true, 951782400},
    {"after a century that is no leap year", {2100, 3, 1, 8, 0, 0}, true, true, 4107542400},
    {"32-bit overflow moment", {2038, 1, 19, 11, 14, 8}, true, true, 2147483648},
    {"before the epoch", {1969, 12, 31, 23, 59, 59}, true, false, -1},
    {"zero date", {1899, 12, 30, 0, 0, 0}, true, false, -2209161600},
    {"zero date in milliseconds", {1899, 12, 30, 0, 0, 0}, false, false, -2209161600000},
};

TEST(DateTimeToUnixTime, Cases)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DateTimeToUnixTime(row.dateTime, row.inSeconds, row.eightHourEpoch), row.count);
    }
    // Called with only the fields, the conversion defaults to seconds and the eight-hour epoch.
    EXPECT_EQ(DateTimeToUnixTime({1970, 1, 1, 8, 0, 1}), 1) << "defaults: seconds, China epoch";
}

// Fields out of range are carried over rather than rejected: month 13 becomes the next January,
// month 0 the previous December, day 29 of February in a non-leap year becomes March 1, and hour
// 24 or second 60 roll into the next unit.
TEST(DateTimeToUnixTime, FieldsOutOfRangeCarryOver)
{
    EXPECT_EQ(DateTimeToUnixTime({2016, 13, 1, 0, 0, 0}), DateTimeToUnixTime({2017, 1, 1, 0, 0, 0}));
    EXPECT_EQ(DateTimeToUnixTime({2017, 0, 1, 0, 0, 0}), DateTimeToUnixTime({2016, 12, 1, 0, 0, 0}));
    EXPECT_EQ(DateTimeToUnixTime({2017, 2, 29, 0, 0, 0}), DateTimeToUnixTime({2017, 3, 1, 0, 0, 0}));
    EXPECT_EQ(DateTimeToUnixTime({2017, 1, 1, 24, 0, 60}), DateTimeToUnixTime({2017, 1, 2, 0, 1, 0}));
}

TEST(UnixTimeToDateTime, Cases)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UnixTimeToDateTime(row.count, row.inSeconds, row.eightHourEpoch), row.dateTime);
    }
    EXPECT_EQ(UnixTimeToDateTime(1500000000), (DateTime{2017, 7, 14, 10, 40, 0})) << "defaults";
}

// Milliseconds are floored toward the past, so -1 and -1000 both give the last second before the
// epoch, while 1999 gives second 1.
TEST(UnixTimeToDateTime, MillisecondsRoundDownToTheSecond)
{
    EXPECT_EQ(UnixTimeToDateTime(1999, false, false), (DateTime{1970, 1, 1, 0, 0, 1}));
    EXPECT_EQ(UnixTimeToDateTime(-1, false, false), (DateTime{1969, 12, 31, 23, 59, 59}));
    EXPECT_EQ(UnixTimeToDateTime(-1000, false, false), (DateTime{1969, 12, 31, 23, 59, 59}));
}

TEST(UnixTime, BothWaysAgreeOverTwoCenturies)
{
    // The step is 3200407 seconds: 37 days plus an odd 3607 seconds, so the time of day moves
    // across the samples. ASSERT stops at the first mismatch and prints its date.
    for (std::int64_t count = -2208988800; count < 4102444800; count += 86400 * 37 + 3607) {
        const DateTime dateTime = UnixTimeToDateTime(count, true, false);
        ASSERT_EQ(DateTimeToUnixTime(dateTime, true, false), count) << DateTimeText(dateTime);
        ASSERT_GE(dateTime.day, 1);
        ASSERT_LE(dateTime.day, 31);
    }
}

// tzset makes the C library read TZ again, once with the zone set and once after the scope has
// restored it. The results must still be the fixed eight-hour-epoch values.
TEST(UnixTime, MachineTimeZonePlaysNoPart)
{
    DateTime summer;
    std::int64_t back = 0;
    {
        const ScopedEnvironment zone("TZ", "America/New_York");
        tzset();
        summer = UnixTimeToDateTime(1500000000);
        back = DateTimeToUnixTime({2017, 7, 14, 10, 40, 0});
    }
    tzset();
    EXPECT_EQ(summer, (DateTime{2017, 7, 14, 10, 40, 0}));
    EXPECT_EQ(back, 1500000000);
}

// The largest and smallest 64-bit counts must still give fields in range, with years beyond a
// million either way. The largest int year, given in milliseconds, saturates at the largest count.
TEST(UnixTime, ExtremeCountsDoNotOverflow)
{
    const DateTime far = UnixTimeToDateTime(std::numeric_limits<std::int64_t>::max());
    EXPECT_GE(far.hour, 0);
    const DateTime early = UnixTimeToDateTime(std::numeric_limits<std::int64_t>::min(), false);
    EXPECT_GE(early.second, 0);
    // A reply time from a service may be any number: the far past is a date too, its year negative.
    for (const std::int64_t count : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1} << 60}) {
        SCOPED_TRACE(count);
        const DateTime past = UnixTimeToDateTime(count);
        EXPECT_LT(past.year, -1000000);
        EXPECT_GE(past.month, 1);
        EXPECT_GE(past.day, 1);
        EXPECT_GE(past.hour, 0);
    }
    EXPECT_GT(far.year, 1000000);
    EXPECT_EQ(DateTimeToUnixTime({std::numeric_limits<int>::max(), 1, 1, 0, 0, 0}, false),
              std::numeric_limits<std::int64_t>::max());
}

TEST(DateTimeText, PadsEveryPartButTheYear)
{
    // The year is printed as it stands, and every other field is padded to two digits.
    EXPECT_EQ(DateTimeText({2017, 7, 14, 10, 40, 0}), "2017-07-14 10:40:00");
    EXPECT_EQ(DateTimeText({5, 1, 2, 3, 4, 5}), "5-01-02 03:04:05");
    EXPECT_EQ(DateTimeText(DateTime{}), "1899-12-30 00:00:00");
    EXPECT_EQ(DateTimeText({2024, 12, 31, 23, 59, 59}), "2024-12-31 23:59:59");
}

TEST(CurrentTime, LocalDateTimeAndUnixTimeText)
{
    // The clock is sampled before and after, so each text must fall between the two samples
    // whenever the second changes between calls.
    const std::time_t before = std::time(nullptr);
    const DateTime now = CurrentDateTime();
    const std::string text = DateTimeText();
    const std::string stamp = CurrentUnixTimeText();
    const std::string seconds = CurrentUnixTimeText(true);
    const std::time_t after = std::time(nullptr);

    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(text.size(), 19u);

    // The seconds text has 10 digits. The default stamp has 13, in milliseconds, and its first 10
    // digits are those seconds.
    ASSERT_EQ(seconds.size(), 10u);
    EXPECT_GE(std::stoll(seconds), before);
    EXPECT_LE(std::stoll(seconds), after);
    ASSERT_EQ(stamp.size(), 13u);
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GE(std::stoll(stamp.substr(0, 10)), before);
    EXPECT_LE(std::stoll(stamp.substr(0, 10)), after);
    EXPECT_NE(stamp[10], '0');
}

} // namespace
