/*
 * Tests qvStrptime and its helpers strptime_conv and strptime_conv_year with local time fixed to
 * New York. The fixture points TZ at that zone and calls tzset before each test, then restores the
 * previous TZ and calls tzset again afterwards, so no other test inherits the zone. Table cases
 * check that each fixed format constant reads its six fields in its own order. Further cases check
 * the five-character field limit, the folding of two-digit years, the daylight-saving flag set for
 * an unknown format, and local conversion of instants past 2038.
 */
#include "common/QvStrptime.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace qv::test {
namespace {

// Local time is New York's for the length of a test (the test environment already says so).
class NewYorkTime : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept in an optional so that TearDown can end the override at a chosen point, before
        // tzset rereads the zone.
        zone_.emplace("TZ", "America/New_York");
        // The C library caches the zone, so without tzset, localtime_r and mktime could keep using
        // the zone that was in force before TZ changed.
        tzset();
    }
    void TearDown() override {
        // The old TZ must be back before tzset runs, or the cache would keep New York for the
        // tests that follow.
        zone_.reset();
        tzset();
    }

  private:
    std::optional<ScopedEnvironment> zone_;
};

struct Fields {
    // Held the way std::tm holds them, so year is years since 1900 and month counts from 0,
    // matching the tm fields that expectFields compares.
    int year, month, day, hour, minute, second;
};

void expectFields(const std::tm &tm, const Fields &f) {
    EXPECT_EQ(tm.tm_year, f.year);
    EXPECT_EQ(tm.tm_mon, f.month);
    EXPECT_EQ(tm.tm_mday, f.day);
    EXPECT_EQ(tm.tm_hour, f.hour);
    EXPECT_EQ(tm.tm_min, f.minute);
    EXPECT_EQ(tm.tm_sec, f.second);
}

TEST_F(NewYorkTime, EachFixedFormatReadsItsFieldsInItsOrder) {
    struct Case {
        const char *text;
        const char *format;
        Fields expected; // years since 1900, month from 0
    };
    // Two-digit years fold as in the later year test: "01" gives 101, "69" gives 169, "70" gives
    // 170 and "71" stays 71. In the last case "03:04" fills only the hours and minutes, so year 0
    // folds to 100, month 0 becomes tm_mon -1 and day reads 0. FMT2a and FMT2b take the month
    // before the day (tm_mon 0, day 2), while the FMT3 formats take the day first (tm_mon 1, day
    // 1).
    const Case cases[] = {
        {"2001 02 01 03 04 05", FMT1, {101, 1, 1, 3, 4, 5}},
        {"01 02 01 03 04 05", FMT1, {101, 1, 1, 3, 4, 5}},
        {"71 02 01 03 04 05", FMT1, {71, 1, 1, 3, 4, 5}},
        {"69 12 31 23 59 59", FMT1, {169, 11, 31, 23, 59, 59}},
        {"70 01 01 00 00 00", FMT1, {170, 0, 1, 0, 0, 0}},
        {"2040 03 01 12 00 00", FMT1, {140, 2, 1, 12, 0, 0}},
        {"03:04:05 01/02/2001", FMT2a, {101, 0, 2, 3, 4, 5}},
        {"03:04:05 01/02/01", FMT2b, {101, 0, 2, 3, 4, 5}},
        {"03:04:05 01/02/2001", FMT3a, {101, 1, 1, 3, 4, 5}},
        {"03:04:05 01/02/01", FMT3b, {101, 1, 1, 3, 4, 5}},
        {"03.04.05 01/02/01", FMT3c, {101, 1, 1, 3, 4, 5}},
        {"03:04:05 01.02.01", FMT3d, {101, 1, 1, 3, 4, 5}},
        {"03:04:05   01.02.01", FMT3d, {101, 1, 1, 3, 4, 5}}, // non-digits before the date
        {"03:04", FMT3d, {100, -1, 0, 3, 4, 0}},              // missing fields read as 0
    };
    for (const Case &c : cases) {
        std::tm tm{};
        // A result of 1 means the text was parsed; the trace set on the next line labels any field
        // mismatch with the input text.
        EXPECT_EQ(qvStrptime(c.text, c.format, &tm), 1) << c.text;
        SCOPED_TRACE(c.text);
        expectFields(tm, c.expected);
    }
}

TEST_F(NewYorkTime, AFieldIsAtMostFiveCharacters) {
    int position = 0;
    int value = 0;
    // position is an in/out index. Each call reads up to five digits into value and then steps
    // over one more character. Here the call reads "12345" from indexes 0 to 4, skips the '6' at
    // index 5 and stops at 6. The next call reads "7", skips the space and stops at 8.
    strptime_conv(position, "1234567 8", value);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(position, 6); // the sixth character is passed over as a separator
    strptime_conv(position, "1234567 8", value);
    EXPECT_EQ(value, 7);
    strptime_conv(position, "1234567 8", value);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(position, 9); // stays at the end
    strptime_conv(position, "1234567 8", value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(position, 9);
}

TEST_F(NewYorkTime, TwoDigitYearsUpTo70AreThisCentury) {
    // 0 to 70 gain 100, 71 to 99 are kept, and four-digit years lose 1900, for example 2106
    // becomes 206.
    EXPECT_EQ(strptime_conv_year(0), 100);
    EXPECT_EQ(strptime_conv_year(70), 170);
    EXPECT_EQ(strptime_conv_year(71), 71);
    EXPECT_EQ(strptime_conv_year(99), 99);
    EXPECT_EQ(strptime_conv_year(1901), 1);
    EXPECT_EQ(strptime_conv_year(2038), 138);
    EXPECT_EQ(strptime_conv_year(2106), 206);
}

TEST_F(NewYorkTime, TheDaylightSavingFlagIsThatOfNowEvenForAnUnknownFormat) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    std::tm tm{};
    // 42 is no value the flag really takes, so the check on the flag shows that the call overwrote
    // it.
    tm.tm_isdst = 42;
    // A year that "%Y-%m-%d" would not produce, to show that an unknown format, which returns 0,
    // leaves the date fields alone.
    tm.tm_year = 77;
    EXPECT_EQ(qvStrptime("2001 02 01 03 04 05", "%Y-%m-%d", &tm), 0);
    EXPECT_EQ(tm.tm_isdst, local.tm_isdst);
    EXPECT_EQ(tm.tm_year, 77);
}

TEST_F(NewYorkTime, TimesPast2038ConvertInLocalTime) {
    struct Case {
        const char *text;
        Fields utc; // the same instant in UTC
    };
    const Case cases[] = {
        {"2040 03 01 12 00 00", {140, 2, 1, 17, 0, 0}},   // standard time, UTC-5
        {"2040 07 01 12 00 00", {140, 6, 1, 16, 0, 0}},   // daylight saving time, UTC-4
        {"2106 02 07 06 28 16", {206, 1, 7, 11, 28, 16}}, // past the unsigned 32-bit end too
    };
    for (const Case &c : cases) {
        std::tm tm{};
        ASSERT_EQ(qvStrptime(c.text, FMT1, &tm), 1);
        // qvStrptime sets the flag from the current moment. Resetting it to -1 makes mktime choose
        // standard or daylight time from the parsed date, which the July case needs.
        tm.tm_isdst = -1;
        const std::time_t local = std::mktime(&tm);
        std::tm utc{};
        utc.tm_year = c.utc.year;
        utc.tm_mon = c.utc.month;
        utc.tm_mday = c.utc.day;
        utc.tm_hour = c.utc.hour;
        utc.tm_min = c.utc.minute;
        utc.tm_sec = c.utc.second;
        // timegm reads the expected fields as UTC, so equal time_t values mean the local parse
        // names the same instant.
        EXPECT_EQ(local, timegm(&utc)) << c.text;
        // Above INT32_MAX, time_t must be wider than 32 bits for these dates to convert at all.
        EXPECT_GT(local, static_cast<std::time_t>(INT32_MAX)) << c.text;
    }
}

} // namespace
} // namespace qv::test
