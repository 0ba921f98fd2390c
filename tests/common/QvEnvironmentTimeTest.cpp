// Runs with TZ=America/New_York and the test locales of the build (LOCPATH).

#include "common/QvEnvironment.h"

#include "common/Date.h"
#include "common/QvLocale.h"
#include "common/Time.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include "StrTestSupport.h"
#include "SystemErrorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <locale.h>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// 2001-02-01 03:04:05 UTC (22:04:05 the evening before in New York) and 15:04:05 UTC the same
// day (10:04:05 in New York), 2001-07-01 03:04:05 UTC (summer time), 2040-01-01 00:00:00 UTC.
constexpr long FEB_0304 = 980996645;
constexpr long FEB_1504 = 981039845;
constexpr long JUL_0304 = 993956645;
constexpr long YEAR_2040 = 2208988800;

TEST(GeneralizedTime, ValueAndTextConvertBothWays) {
    Str out;
    ASSERT_TRUE(QvEnvironment::getGeneralizedTime(FEB_0304, out).isSuccess());
    EXPECT_EQ(text(out), "20010201030405.0Z");
    ASSERT_TRUE(QvEnvironment::getGeneralizedTime(YEAR_2040, out).isSuccess());
    EXPECT_EQ(text(out), "20400101000000.0Z");

    struct Case {
        const char *text;
        long value;
    };
    // A text ending in Z is UTC. Without Z it is New York local time, so the UTC value of the same
    // digits is 5 hours later in standard time and 4 hours later in summer time.
    const Case cases[] = {
        {"20010201030405.0Z", FEB_0304},
        {"20010701030405.0Z", JUL_0304},           // the same rule in summer time
        {"20010701030405Z", JUL_0304},             // 'Z' anywhere
        {"20400101000000.0Z", YEAR_2040},          // past 2038
        {"20010201030405", FEB_0304 + 5 * 3600},   // local time, standard time
        {"20010701030405.0", JUL_0304 + 4 * 3600}, // local time, summer time
    };
    for (const Case &c : cases) {
        long value = 0;
        EXPECT_TRUE(QvEnvironment::getGeneralizedTime(Str(c.text), value).isSuccess()) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }

    for (const char *bad :
         {"", "2001020103040", "2001O201030405.0Z", "20011301030405.0Z", "20010201250405.0Z"}) {
        long value = 7;
        StatusCode status = QvEnvironment::getGeneralizedTime(Str(bad), value);
        EXPECT_EQ(status, DPA_E_QVE_SYS_ERR) << bad;
        EXPECT_EQ(messageOf(status), 578UL) << bad;
        EXPECT_EQ(insertOf(status), "strptime()") << bad;
    }
}

TEST(GeneralizedTime, CurrentTimeIsGeneralizedTimeOfNow) {
    const long before = static_cast<long>(std::time(nullptr));
    Str now;
    ASSERT_TRUE(QvEnvironment::getUTC(&now).isSuccess());
    const long after = static_cast<long>(std::time(nullptr));
    // The current time is 17 characters, the 14 digits then .0Z. Reading it back lands between the
    // two clock readings taken around the call.
    ASSERT_EQ(now.numBytes(), 17);
    long value = 0;
    ASSERT_TRUE(QvEnvironment::getGeneralizedTime(now, value).isSuccess());
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
}

TEST(LocalTimeTexts, AscTextsAreLocalTime) {
    Str out;
    // Generalized time text becomes local asctime text with its newline: 03:04:05 UTC on 1
    // February is 22:04:05 on 31 January in New York.
    EXPECT_TRUE(QvEnvironment::getLocalAscTime(Str("20010201030405.0Z"), out).isSuccess());
    EXPECT_EQ(text(out), "Wed Jan 31 22:04:05 2001\n");
    EXPECT_TRUE(QvEnvironment::getLocalAscTime(FEB_1504, out).isSuccess());
    EXPECT_EQ(text(out), "Thu Feb  1 10:04:05 2001\n");
    // A short text reads nothing beyond itself and still succeeds.
    EXPECT_TRUE(QvEnvironment::getLocalAscTime(Str("2001"), out).isSuccess());

    Str time;
    // getTime gives eight characters, hh:mm:ss, made of digits and colons; getTimeOfDay gives 25
    // bytes.
    ASSERT_TRUE(QvEnvironment::getTime(&time).isSuccess());
    const std::string clock = text(time);
    ASSERT_EQ(clock.size(), 8U);
    for (std::size_t i : {0U, 1U, 3U, 4U, 6U, 7U})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(clock[i]))) << clock;
    EXPECT_EQ(clock[2], ':');
    EXPECT_EQ(clock[5], ':');
    ASSERT_TRUE(QvEnvironment::getTimeOfDay(&time).isSuccess());
    EXPECT_EQ(time.numBytes(), 25);

    int month = 0, day = 0, year = 0;
    // year counts years since 1900, so 120 or more means 2020 or later, and month runs from 1.
    ASSERT_TRUE(QvEnvironment::getDate(&month, &day, &year).isSuccess());
    EXPECT_GE(year, 120); // years since 1900
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
}

TEST(TimeParsing, TextsInTheSevenFormatsAreLocalTimes) {
    struct Case {
        const char *text;
        const char *format;
        long value;
    };
    // Each text is New York local time, hence the added 5 hours (4 in July); a two-digit year of
    // 40 is read as 2040.
    const Case cases[] = {
        // The reader takes at most five characters a field: the fields stand apart.
        {"2001 02 01 03 04 05", "%Y%m%d%H%M%S", FEB_0304 + 5 * 3600},
        {"03:04:05 01.02.01", "%H:%M:%S %d.%m.%y", FEB_0304 + 5 * 3600},
        {"03:04:05 07/01/2001", "%H:%M:%S %m/%d/%Y", JUL_0304 + 4 * 3600},
        {"00:00:00 01/01/40", "%H:%M:%S %d/%m/%y", YEAR_2040 + 5 * 3600},
    };
    for (const Case &c : cases) {
        long value = 0;
        EXPECT_TRUE(QvEnvironment::getTimeFromStr(Str(c.text), c.format, &value).isSuccess())
            << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    long value = 7;
    // A format outside the accepted set gives 579 with the input text as insert and leaves value
    // unchanged.
    StatusCode other = QvEnvironment::getTimeFromStr(Str("2001-02-01"), "%Y-%m-%d", &value);
    EXPECT_EQ(messageOf(other), 579UL);
    EXPECT_EQ(insertOf(other), "2001-02-01");
    EXPECT_EQ(value, 7);
}

TEST(TimeParsing, CurrentDateAndTimeAsObjects) {
    Date *date = nullptr;
    // The service allocates both objects and hands them to the caller, who deletes them.
    ASSERT_TRUE(QvEnvironment::getDateObject(date).isSuccess());
    ASSERT_NE(date, nullptr);
    EXPECT_GE(date->getYear(), 2020U);
    delete date;
    Time *time = nullptr;
    ASSERT_TRUE(QvEnvironment::getTimeObject(time).isSuccess());
    ASSERT_NE(time, nullptr);
    Str text;
    time->getString(&text);
    EXPECT_EQ(text.numBytes(), 8);
    delete time;
}

TEST(TimeFormatting, FormatsAsLocalTimeOrUniversalTime) {
    Str out;
    // A last argument of 0 formats in local time and 1 in UTC, so the same instant reads 22:04:05
    // the evening before in New York.
    ASSERT_TRUE(QvEnvironment::getStrFromTime(FEB_0304, "%Y-%m-%d %H:%M:%S", out, 0).isSuccess());
    EXPECT_EQ(text(out), "2001-01-31 22:04:05");
    ASSERT_TRUE(QvEnvironment::getStrFromTime(FEB_0304, "%Y-%m-%d %H:%M:%S", out, 1).isSuccess());
    EXPECT_EQ(text(out), "2001-02-01 03:04:05");
    ASSERT_TRUE(QvEnvironment::getStrFromTime(YEAR_2040, "%Y%m%d%H%M%S", out, 1).isSuccess());
    EXPECT_EQ(text(out), "20400101000000");

    // An empty format produces no text and fails with 578 and the insert strftime().
    StatusCode empty = QvEnvironment::getStrFromTime(FEB_0304, "", out, 0);
    EXPECT_EQ(messageOf(empty), 578UL);
    EXPECT_EQ(insertOf(empty), "strftime()");
}

// The date and time formats of each language, from the locale data that the test build
// makes (LOCPATH).
TEST(TimeFormats, EachLanguageHasItsShapes) {
    // Opening de_DE.UTF-8 first proves the test locales are reachable, so a missing set fails here
    // with one clear message rather than in every case.
    locale_t german = newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(german, static_cast<locale_t>(0)) << "the test locales are missing";
    freelocale(german);

    struct Case {
        const char *locale;
        const char *date;
        const char *time;
    };
    // A capitalised first letter or a code set suffix gives the same shapes as the plain name, and
    // fi_FI differs in its dotted time.
    const Case cases[] = {
        {"en_US", "%m/%d/%y", "%H:%M:%S"},
        {"En_US", "%m/%d/%y", "%H:%M:%S"},
        {"de_DE", "%d.%m.%y", "%H:%M:%S"},
        {"De_DE.ISO8859-1", "%d.%m.%y", "%H:%M:%S"},
        {"fr_FR", "%d/%m/%y", "%H:%M:%S"},
        {"es_ES", "%d/%m/%y", "%H:%M:%S"},
        {"it_IT", "%d/%m/%y", "%H:%M:%S"},
        {"fi_FI", "%d.%m.%y", "%H.%M.%S"},
        {"en_GB", "%d/%m/%y", "%H:%M:%S"},
        // Shapes of no table entry (year first, words) give the defaults.
        {"fr_CA", "%m/%d/%y", "%H:%M:%S"},
        {"ja_JP.SJIS", "%m/%d/%y", "%H:%M:%S"},
        {"ja_JP", "%m/%d/%y", "%H:%M:%S"},
        {"zz_ZZ", "%m/%d/%y", "%H:%M:%S"},
        {"C", "%m/%d/%y", "%H:%M:%S"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(QvEnvironment::getDateFormat(Str(c.locale)), c.date) << c.locale;
        EXPECT_STREQ(QvEnvironment::getTimeFormat(Str(c.locale)), c.time) << c.locale;
    }
    // The combined format has a four-digit year, unlike the two-digit date formats.
    EXPECT_STREQ(QvEnvironment::getDateTimeFormat(), "%m/%d/%Y %H:%M:%S");
}

// A locale object gives the formats of its language; one of no language is US English.
TEST(TimeFormats, LocaleObjectsGiveTheirLanguagesFormats) {
    StatusCode sc;
    const QvLocale german(sc, Str("de_DE.UTF-8"));
    const QvLocale french(sc, Str("fr_FR"));
    const QvLocale none(sc, Str("xx_XX"));
    // A locale of no known language gives the US date shape, and a null locale gives whatever the
    // process default locale gives.
    EXPECT_STREQ(QvEnvironment::getDateFormat(&german), "%d.%m.%y");
    EXPECT_STREQ(QvEnvironment::getDateFormat(&french), "%d/%m/%y");
    EXPECT_STREQ(QvEnvironment::getDateFormat(&none), "%m/%d/%y");
    EXPECT_STREQ(QvEnvironment::getTimeFormat(&USENG_LOCALE), "%H:%M:%S");
    EXPECT_STREQ(QvEnvironment::getDateFormat(nullptr),
                 QvEnvironment::getDateFormat(&PROCESS_DEFAULT_LOCALE));
}

TEST(TimeFormats, WithoutALocaleTheUsersLanguageCounts) {
    // With an empty locale name the environment decides, in the order LC_ALL, then LC_MESSAGES,
    // then LANG. With LC_ALL unset, LC_MESSAGES gives German; a set LC_ALL gives Finnish time; and
    // with LC_MESSAGES also unset, LANG gives French.
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", "de_DE.UTF-8");
    ScopedEnvironment lang("LANG", "fr_FR.UTF-8");
    EXPECT_STREQ(QvEnvironment::getDateFormat(Str()), "%d.%m.%y");
    {
        ScopedEnvironment first("LC_ALL", "fi_FI.UTF-8");
        EXPECT_STREQ(QvEnvironment::getTimeFormat(Str()), "%H.%M.%S");
    }
    ScopedEnvironment none("LC_MESSAGES", nullptr);
    EXPECT_STREQ(QvEnvironment::getDateFormat(Str()), "%d/%m/%y");
}

// Where the machine lacks a language's locale data, the server still shows that language's
// shapes, the same as with the data.
using TimeFormatsWithoutData = TempDirTest;

TEST_F(TimeFormatsWithoutData, LanguagesKeepTheirShapes) {
    const std::vector<std::string> languages = {"en_US", "de_DE", "fr_FR", "es_ES",
                                                "it_IT", "fi_FI", "fr_CA"};
    // Formats are recorded while the locale data is reachable; LOCPATH then points at the empty
    // temp folder, so no data can be found.
    std::vector<std::string> withData;
    for (const std::string &language : languages)
        withData.push_back(std::string(QvEnvironment::getDateFormat(Str(language.c_str()))) + " " +
                           QvEnvironment::getTimeFormat(Str(language.c_str())));

    ScopedEnvironment nowhere("LOCPATH", tmp.path().c_str());
    locale_t german = newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    // If de_DE.UTF-8 still opens, the data lies outside LOCPATH and the case cannot be shown, so
    // the test is skipped.
    if (german != static_cast<locale_t>(0)) {
        freelocale(german);
        GTEST_SKIP() << "this machine has the locale data installed";
    }
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const Str name(languages[i].c_str());
        EXPECT_EQ(std::string(QvEnvironment::getDateFormat(name)) + " " +
                      QvEnvironment::getTimeFormat(name),
                  withData[i])
            << languages[i];
    }
}

// The table of formats by locale name: the defaults until it is filled, then each row's
// language; a name is found by exact comparison, without its code set.
TEST(TimeFormats, DateAndTimeTextsFollowTheTable) {
    // The 16 rows are saved, then every row up to the one with a null name gets the defaults. The
    // saved rows are copied back at the end, so later tests see the table as it was.
    QvEnvironment::DateTimeFormats saved[16];
    std::copy(std::begin(QvEnvironment::date_time_locale_map),
              std::end(QvEnvironment::date_time_locale_map), saved);
    for (QvEnvironment::DateTimeFormats *row = QvEnvironment::date_time_locale_map; row->name;
         ++row) {
        row->dateFormat = DEFAULT_DATE_FORMAT;
        row->timeFormat = DEFAULT_TIME_FORMAT;
    }

    Str date;
    Str time;
    // Before the table is filled, de_DE still gives the US shape, month first: 02/01/01.
    ASSERT_TRUE(QvEnvironment::getStrsFromTime(FEB_1504, Str("de_DE"), date, time, 0).isSuccess());
    EXPECT_EQ(text(date) + " " + text(time), "02/01/01 10:04:05");

    // initTimeAndDateFormats fills the rows, after which the German, French and Italian rows give
    // day first. A shift of 1 gives UTC, 15:04:05 instead of 10:04:05 local.
    QvEnvironment::initTimeAndDateFormats(USENG_LOCALE);
    struct Case {
        const char *locale;
        int shift;
        const char *text;
    };
    // fi_FI has its own shapes elsewhere but is no row here, so it gets the defaults, as do pt_BR
    // and the bare de.
    const Case cases[] = {
        {"de_DE", 0, "01.02.01 10:04:05"},
        {"De_DE.ISO8859-1", 0, "01.02.01 10:04:05"},
        {"fr_FR", 0, "01/02/01 10:04:05"},
        {"it_IT", 1, "01/02/01 15:04:05"},
        {"en_US", 0, "02/01/01 10:04:05"},
        {"Ja_JP", 0, "02/01/01 10:04:05"},
        // Not rows of the table.
        {"fi_FI", 0, "02/01/01 10:04:05"},
        {"pt_BR", 0, "02/01/01 10:04:05"},
        {"de", 0, "02/01/01 10:04:05"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QvEnvironment::getStrsFromTime(FEB_1504, Str(c.locale), date, time, c.shift)
                        .isSuccess());
        EXPECT_EQ(text(date) + " " + text(time), c.text) << c.locale;
    }
    // A locale object by its name.
    StatusCode sc;
    // A locale object is looked up by its name without the code set, so fr_FR.UTF-8 finds the
    // French row.
    ASSERT_TRUE(
        QvEnvironment::getStrsFromTime(FEB_1504, QvLocale(sc, Str("fr_FR.UTF-8")), date, time, 0)
            .isSuccess());
    EXPECT_EQ(text(date), "01/02/01");

    std::copy(std::begin(saved), std::end(saved), QvEnvironment::date_time_locale_map);
}

TEST(TimeFields, DigitsAreReadFromAField) {
    struct Case {
        const char *text;
        int offset;
        int length;
        int value;
    };
    // qvenv_chrarrtoi reads length characters from offset as a signed decimal. A leading blank is
    // skipped, reading stops at a non-digit, and text with no digits gives 0.
    const Case cases[] = {
        {"20010201030405", 0, 4, 2001},
        {"20010201030405", 4, 2, 2},
        {"20010201030405", 12, 2, 5},
        {" 12", 0, 3, 12},
        {"-5x", 0, 3, -5},
        {"ab", 0, 2, 0},
        {"", 0, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvenv_chrarrtoi(c.text, c.offset, c.length), c.value) << c.text;

    std::tm t{};
    // The digits are taken as UTC and the struct receives New York local time: 03:04 on 1 February
    // 2001 becomes hour 22 of 31 January, with tm_year 101 and tm_mon 0 as std::tm counts them.
    qvenv_getTimeStruct("20010201030405", t);
    EXPECT_EQ(t.tm_year, 101);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 31);
    EXPECT_EQ(t.tm_hour, 22);
}

} // namespace
} // namespace qv::test
