/*
 * Checks Date against the standard library's calendar. It covers construction and the day, month
 * and year getters, day arithmetic in both directions, comparisons, the month/day/year stream
 * form, the default and oldest dates, how day 31 carries past short months, and the error logged
 * for invalid dates. A ThreadSafeRecordingLog captures log records in each test that inspects
 * them. text() gives the streamed form used both in traces and in expectations.
 */
#include "common/Date.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

namespace chr = std::chrono;

// Message number the Date constructor is expected to log, exactly once, for a date it rejects.
constexpr unsigned long MSG_INVALID_DATE = 516;

// Days from 1 January 1970 in the proleptic Gregorian calendar, from the standard library.
long civilDays(unsigned day, unsigned month, int year) {
    // Counting through sys_days gives a day count that does not depend on Date. Only differences
    // of these values are used, so the 1970 origin cancels out.
    return chr::sys_days{chr::year{year} / chr::month{month} / chr::day{day}}
        .time_since_epoch()
        .count();
}

std::string text(const Date &date) {
    std::ostringstream out;
    out << date;
    return out.str();
}

TEST(Date, EveryDayFromTheOldestDateOnReadsBackAndCountsLikeTheCalendar) {
    ThreadSafeRecordingLog logged;
    // Base for comparing the two day counts: on 15/9/1754 both the chrono difference and Date -
    // OLDEST_DATE must be 1.
    const long oldest = civilDays(14, 9, 1754);
    // Every day to the end of 2500: all month ends, leap years (2000 and 2400 are, 1800, 1900,
    // 2100 are not) and the years past 2038.
    for (chr::sys_days day{chr::year{1754} / 9 / 14};
         day <= chr::sys_days{chr::year{2500} / 12 / 31}; day += chr::days{1}) {
        const chr::year_month_day ymd{day};
        const auto d = static_cast<unsigned>(ymd.day());
        const auto m = static_cast<unsigned>(ymd.month());
        // chrono::year converts only to int, hence the two casts; every year in this range is
        // positive.
        const auto y = static_cast<unsigned>(static_cast<int>(ymd.year()));
        const Date date(d, m, y);
        ASSERT_EQ(date.getDay(), d);
        ASSERT_EQ(date.getMonth(), m);
        ASSERT_EQ(date.getYear(), y);
        ASSERT_EQ(date - OLDEST_DATE, day.time_since_epoch().count() - oldest)
            << d << "/" << m << "/" << y;
    }
    // A full pass must log nothing, since every date from the oldest on is valid.
    EXPECT_TRUE(logged.records().empty());
}

TEST(Date, ArithmeticCrossesMonthYearAndLeapYearEnds) {
    struct Case {
        Date from;
        int days;
        Date expected;
    };
    // Each case is checked three ways: the binary operator, the reversed difference and the
    // compound assignment. Negative offsets go through subtraction because the count is unsigned.
    // For example, 1/3/2040 - 1 gives 29/2/2040 because 2040 is a leap year. The last case checks
    // that adding 0 to 26/4/1993 equals the default Date.
    const Case cases[] = {
        {Date(31, 1, 2001), 1, Date(1, 2, 2001)},    {Date(28, 2, 2000), 1, Date(29, 2, 2000)},
        {Date(28, 2, 1900), 1, Date(1, 3, 1900)},    {Date(28, 2, 2100), 1, Date(1, 3, 2100)},
        {Date(28, 2, 2400), 1, Date(29, 2, 2400)},   {Date(31, 12, 1999), 1, Date(1, 1, 2000)},
        {Date(19, 1, 2038), 1, Date(20, 1, 2038)},   {Date(31, 12, 2038), 1, Date(1, 1, 2039)},
        {Date(1, 3, 2040), -1, Date(29, 2, 2040)},   {Date(1, 1, 2039), -366, Date(31, 12, 2037)},
        {Date(1, 1, 2000), 36525, Date(1, 1, 2100)}, {Date(26, 4, 1993), 0, Date()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.from) + " + " + std::to_string(c.days));
        const Date moved = c.days >= 0 ? c.from + static_cast<unsigned>(c.days)
                                       : c.from - static_cast<unsigned>(-c.days);
        EXPECT_EQ(moved, c.expected);
        // The difference is signed: for the -366 case, 31/12/2037 - 1/1/2039 is -366.
        EXPECT_EQ(c.expected - c.from, c.days);
        Date stepped = c.from;
        if (c.days >= 0)
            stepped += static_cast<unsigned>(c.days);
        else
            stepped -= static_cast<unsigned>(-c.days);
        EXPECT_EQ(stepped, c.expected);
    }
    EXPECT_EQ(Date(1, 1, 2000) - Date(31, 12, 1999), 1);
    // Addition also accepts the count on the left.
    EXPECT_EQ(3u + Date(31, 12, 2099), Date(3, 1, 2100));
    EXPECT_LT(Date(31, 12, 2038), Date(1, 1, 2039));
    EXPECT_GE(Date(1, 1, 2039), Date(1, 1, 2039));
    EXPECT_NE(Date(1, 1, 2039), Date(2, 1, 2039));
}

TEST(Date, TheDefaultDateAndTheOldestDate) {
    // The stream form is month/day/year with no leading zeros.
    EXPECT_EQ(text(Date()), "4/26/1993");
    // Only the difference of these constants matters: the default date lies 2451545 - 2449104 =
    // 2441 days before 1/1/2000.
    EXPECT_EQ(Date() - Date(1, 1, 2000), 2449104 - 2451545);
    // Likewise, the oldest date lies 2451545 - 2361952 = 89593 days before 1/1/2000.
    EXPECT_EQ(OLDEST_DATE - Date(1, 1, 2000), 2361952 - 2451545);
    EXPECT_EQ(text(OLDEST_DATE), "9/14/1754");
    EXPECT_EQ(text(Date(5, 11, 2041)), "11/5/2041");
}

TEST(Date, DayThirtyOneIsAcceptedInEveryMonthAndCarriesOver) {
    // Day 31 is accepted in any month and the excess carries into the next month. February 2001
    // has 28 days, so 31/2 becomes 3/3.
    const Date date(31, 2, 2001);
    EXPECT_EQ(date, Date(3, 3, 2001));
    EXPECT_EQ(date.getDay(), 3u);
    EXPECT_EQ(date.getMonth(), 3u);
}

TEST(Date, AnInvalidDateIsReportedAndEqualsNoValidDate) {
    struct Case {
        unsigned day, month, year;
    };
    // The cases are one day before the oldest date, a year before it, and a day or month out of
    // range. Day 32 is rejected even though 31 is accepted in every month.
    const Case cases[] = {{13, 9, 1754}, {1, 1, 1700}, {0, 5, 2000},
                          {32, 5, 2000}, {1, 0, 2000}, {1, 13, 2000}};
    for (const Case &c : cases) {
        // A fresh log per case, so each case must produce exactly one record of its own.
        ThreadSafeRecordingLog logged;
        const Date date(c.day, c.month, c.year);
        const auto records = logged.withNumber(MSG_INVALID_DATE);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].inserts,
                  (std::vector<std::string>{std::to_string(c.day), std::to_string(c.month),
                                            std::to_string(c.year)}));
        EXPECT_EQ(records[0].severity, LOG_SEV_ERROR);
        // An invalid Date orders after every valid one, so it compares above the last day of 9999
        // and equals no valid date.
        EXPECT_GT(date, Date(31, 12, 9999));
    }
}

} // namespace
} // namespace qv::test
