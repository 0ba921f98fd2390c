// QvEnvironment: time formats of the environment.
//
// The date and time formats of a language come from the language's own locale data (its
// short date and time formats), reduced by a table of ours to the few shapes that the
// system's texts use. Where the machine has no locale data for a language, a table of the
// shapes of the system's languages stands in, so that the server shows the same dates
// whether or not the locale is installed.

#include "common/QvEnvironment.h"

#include "common/Date.h"
#include "common/QvLocale.h"
#include "common/QvLog.h"
#include "common/QvStrptime.h"
#include "common/SystemError.h"
#include "common/Time.h"
#include "common/Trace.h"
#include "platform/locale/UserLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <string_view>

namespace qv {

namespace {

// Gives QvEnvironment its time services: the current time and date, conversions between seconds,
// broken-down times, asctime-style text and generalized times of the form YYYYMMDDhhmmss.0Z, and
// the date and time formats of a locale. formatsOf finds a locale's formats on the machine or in
// KNOWN_LANGUAGES. initTimeAndDateFormats stores them in date_time_locale_map, which
// getStrsFromTime reads. In this file the local-time conversions and the map are used only under
// QvEnvironment::mutex. Failures come back as system errors that name the C function that failed.
constexpr const char *TAG = "PDBX";

constexpr unsigned long MSG_TIME_FUNCTION = 578;
constexpr unsigned long MSG_NOT_A_TIME = 579;

// The fixed format returned by getDateTimeFormat, whatever the locale.
constexpr char DATE_TIME_FORMAT[] = "%m/%d/%Y %H:%M:%S";
constexpr char DAY_MONTH_SLASH[] = "%d/%m/%y";
constexpr char DAY_MONTH_DOT[] = "%d.%m.%y";
constexpr char TIME_DOT[] = "%H.%M.%S";

// The buffer of a formatted date or time.
constexpr std::size_t FORMAT_BUFFER = 100;
// The size limit for getDate's formatted date.
constexpr std::size_t DATE_BUFFER = 64;
// The characters of a generalized time that hold its six fields.
constexpr std::size_t GENERALIZED_FIELDS = 14;

// One row of a format table: a locale's format text and the system format it maps to.
struct FormatMap {
    const char *from;
    const char *to;
};

// A language's short date format to the date format of the system.
constexpr FormatMap DATE_FORMATS[] = {
    {"%m/%d/%y", DEFAULT_DATE_FORMAT}, {"%m/%d/%Y", DEFAULT_DATE_FORMAT},
    {"%d/%m/%y", DAY_MONTH_SLASH},     {"%d/%m/%Y", DAY_MONTH_SLASH},
    {"%d.%m.%y", DAY_MONTH_DOT},       {"%d.%m.%Y", DAY_MONTH_DOT},
};

// A language's time format to the time format of the system (twelve-hour clocks included:
// the system's times are always on the 24-hour clock).
constexpr FormatMap TIME_FORMATS[] = {
    {"%H:%M:%S", DEFAULT_TIME_FORMAT},    {"%T", DEFAULT_TIME_FORMAT},
    {"%r", DEFAULT_TIME_FORMAT},          {"%I:%M:%S %p", DEFAULT_TIME_FORMAT},
    {"%l:%M:%S %p", DEFAULT_TIME_FORMAT}, {"%H.%M.%S", TIME_DOT},
};

// A language name with its date and time formats. formatsOf returns one with a null name when the
// formats come from the machine's locale data or the defaults.
struct LanguageFormats {
    const char *name;
    const char *dateFormat;
    const char *timeFormat;
};

// The formats of the system's languages whose shapes are not the defaults, as their locale
// data gives them; used where the machine lacks that data.
constexpr LanguageFormats KNOWN_LANGUAGES[] = {
    {"de_DE", DAY_MONTH_DOT, DEFAULT_TIME_FORMAT},
    {"es_ES", DAY_MONTH_SLASH, DEFAULT_TIME_FORMAT},
    {"fr_FR", DAY_MONTH_SLASH, DEFAULT_TIME_FORMAT},
    {"it_IT", DAY_MONTH_SLASH, DEFAULT_TIME_FORMAT},
    {"fi_FI", DAY_MONTH_DOT, TIME_DOT},
};

// Returns the target of the first row whose source matches FORMAT exactly, or FALLBACK. For
// example, %d.%m.%Y maps to DAY_MONTH_DOT, and an unlisted %Y-%m-%d gives the fallback.
const char *mapFormat(const char *format, const FormatMap *begin, const FormatMap *end,
                      const char *fallback) {
    for (const FormatMap *row = begin; row != end; ++row)
        if (std::strcmp(row->from, format) == 0)
            return row->to;
    return fallback;
}

// language_TERRITORY of a locale name: the code set and modifier dropped, the language in
// lower case (the system also spells its languages with a capital, as "De_DE"). The C locale
// and an empty name are US English.
std::string languageOf(std::string name) {
    // For example, De_DE.UTF-8@euro becomes De_DE here and de_DE below, while C.UTF-8 becomes C
    // and so en_US.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US";
    // Only the characters before the underscore are lowered, so the territory keeps its case.
    for (std::size_t i = 0; i < name.size() && name[i] != '_'; ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

// Finds the formats for a locale name, where an empty name means the user's locale. It tries the
// name with its code set, then language.UTF-8, language.utf8 and the bare language, in that order.
// The first one the machine has decides the formats through the format tables. The returned
// formats point at static text.
LanguageFormats formatsOf(const Str &localeName) {
    std::string name(localeName.ptr(), localeName.numBytes());
    {
        ScopedMutex hold(QvEnvironment::mutex);
        if (name.empty())
            name = platform::userLocaleName();
    }
    const std::string language = languageOf(name);
    std::string candidates[] = {name, language + ".UTF-8", language + ".utf8", language};
    // A name without a code set is not tried as it stands; its lower-cased language is tried
    // instead. For example, De_DE tries de_DE.UTF-8, de_DE.utf8, then de_DE.
    if (name.find('.') == std::string::npos)
        candidates[0].clear();
    for (const std::string &candidate : candidates) {
        if (candidate.empty())
            continue;
        // Only the time category is loaded. A locale the machine lacks gives null, and the next
        // candidate is tried.
        locale_t data = newlocale(LC_TIME_MASK, candidate.c_str(), static_cast<locale_t>(0));
        if (!data)
            continue;
        const LanguageFormats found{nullptr,
                                    mapFormat(nl_langinfo_l(D_FMT, data), std::begin(DATE_FORMATS),
                                              std::end(DATE_FORMATS), DEFAULT_DATE_FORMAT),
                                    mapFormat(nl_langinfo_l(T_FMT, data), std::begin(TIME_FORMATS),
                                              std::end(TIME_FORMATS), DEFAULT_TIME_FORMAT)};
        // The mapped formats are static text, so the locale can be freed before they are returned.
        freelocale(data);
        return found;
    }
    // No candidate is installed: the built-in shapes of the system's languages are used, and
    // failing those the defaults.
    for (const LanguageFormats &known : KNOWN_LANGUAGES)
        if (language == known.name)
            return known;
    return {nullptr, DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT};
}

// The time-zone rules come from TZ, which setEnvValue may change: conversions to and from
// local time hold the environment lock.
bool toLocalTime(std::time_t value, std::tm &out) {
    ScopedMutex hold(QvEnvironment::mutex);
    return localtime_r(&value, &out) != nullptr;
}

// UTC needs no time-zone rules, so no lock is taken.
bool toUniversalTime(std::time_t value, std::tm &out) { return gmtime_r(&value, &out) != nullptr; }

std::time_t fromLocalTime(std::tm &fields) {
    ScopedMutex hold(QvEnvironment::mutex);
    // mktime may normalize the fields in place, so the caller's FIELDS can change.
    return std::mktime(&fields);
}

StatusCode timeFunctionFailed(const char *function) {
    return systemError(MSG_TIME_FUNCTION, {function});
}

// The text of the C library's ctime and asctime ("Thu Feb  1 03:04:05 2001\n"), with English
// names whatever the process locale; empty for a year it cannot show.
Str ascText(const std::tm &t) {
    static constexpr const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A day or month outside its range would index past the name tables, so it gives empty text
    // instead.
    if (t.tm_wday < 0 || t.tm_wday > 6 || t.tm_mon < 0 || t.tm_mon > 11)
        return Str();
    char buffer[FORMAT_BUFFER];
    // %3d pads the day to three columns, which gives the two spaces in "Feb  1". The year is
    // printed in full, so years past 9999 take more digits.
    const int n = std::snprintf(buffer, sizeof(buffer), "%s %s%3d %.2d:%.2d:%.2d %ld\n",
                                days[t.tm_wday], months[t.tm_mon], t.tm_mday, t.tm_hour, t.tm_min,
                                t.tm_sec, 1900L + t.tm_year);
    // Negative or truncated output gives empty text.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(buffer))
        return Str();
    return Str(buffer);
}

Str generalizedText(const std::tm &t) {
    char buffer[FORMAT_BUFFER];
    // For example, 1 Feb 2001 at 03:04:05 gives 20010201030405.0Z; the seconds never carry a
    // fraction.
    std::snprintf(buffer, sizeof(buffer), "%04ld%02d%02d%02d%02d%02d.0Z", 1900L + t.tm_year,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return Str(buffer);
}

// Formats T with FORMAT; false when the result is empty or does not fit.
bool formatTime(const std::tm &t, const char *format, std::size_t limit, Str &out) {
    char buffer[FORMAT_BUFFER];
    // The limit is capped at the buffer size. strftime returns 0 both when there is no room and
    // when the result is empty, so an empty result also counts as failure.
    const std::size_t n = std::strftime(buffer, std::min(limit, sizeof(buffer)), format, &t);
    if (n == 0)
        return false;
    out.loadBuffer(buffer, static_cast<int>(n));
    return true;
}

// The broken-down time of VALUE for formatting: UTC when SHIFT is set, else local.
StatusCode breakDown(long value, int shift, std::tm &t) {
    // A gmtime failure is logged as an internal error, while a localtime failure is reported as a
    // failed time function.
    if (shift) {
        if (!toUniversalTime(value, t))
            return QvLog::log_internal_error(__FILE__, __LINE__);
        return {};
    }
    if (!toLocalTime(value, t))
        return timeFunctionFailed("localtime()");
    return {};
}

// Returns true for an empty view.
bool allDigits(std::string_view text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The language_TERRITORY name of a locale's language: the user's for none, US English for a
// locale of no language.
Str languageName(const QvLocale *locale) {
    // A null locale means the process default.
    const Str name = (locale ? *locale : PROCESS_DEFAULT_LOCALE).toString();
    return name.isEmpty() ? Str("en_US") : name;
}

} // namespace

// Fifteen locale names, in both capitalized and lower-case spellings, then a null row that ends
// every scan. Every row starts with the default formats until initTimeAndDateFormats replaces
// them.
QvEnvironment::DateTimeFormats QvEnvironment::date_time_locale_map[16] = {
    {"De_DE", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"de_DE", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"En_US", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"en_US", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"Es_ES", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"es_ES", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"Fr_CA", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"fr_CA", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"Fr_FR", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"fr_FR", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"It_IT", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"it_IT", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"Ja_JP", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"ja_JP", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {"zh_CN", DEFAULT_DATE_FORMAT, DEFAULT_TIME_FORMAT},
    {nullptr, nullptr, nullptr},
};

void QvEnvironment::initTimeAndDateFormats(const QvLocale &locale) {
    initTimeAndDateFormats(locale.toString());
}

// Rereads TZ under the lock, then refills every row of date_time_locale_map with the formats that
// the row's name gives on this machine.
void QvEnvironment::initTimeAndDateFormats(const Str &localeName) {
    Trace trc(TAG, "QvEnvironment::initTimeAndDateFormats", 4, "%s", localeName.ptr());
    {
        ScopedMutex hold(mutex);
        tzset();
    }
    for (DateTimeFormats *row = date_time_locale_map; row->name; ++row) {
        // formatsOf takes the environment lock itself, so it runs before the lock here is taken.
        // Each row is written under the lock because getStrsFromTime reads the rows under it.
        const LanguageFormats formats = formatsOf(Str(row->name));
        ScopedMutex hold(mutex);
        row->dateFormat = formats.dateFormat;
        row->timeFormat = formats.timeFormat;
    }
}

// All three pointers must be non-null; the fields are in local time.
StatusCode QvEnvironment::getTime(int *hour, int *minute, int *second) {
    std::tm t{};
    if (!toLocalTime(std::time(nullptr), t))
        return timeFunctionFailed("localtime()");
    *hour = t.tm_hour;
    *minute = t.tm_min;
    *second = t.tm_sec;
    return {};
}

StatusCode QvEnvironment::getTime(Str *text) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    StatusCode status = getTime(&hour, &minute, &second);
    if (status.isError())
        return status;
    // For example, 9:05:07 gives 09:05:07.
    Str::Format(*text, "%02d:%02d:%02d", hour, minute, second);
    return status;
}

// VALUE is written even when time fails, so it is then -1.
StatusCode QvEnvironment::getTimeOfDay(long *value) {
    const std::time_t now = std::time(nullptr);
    *value = static_cast<long>(now);
    if (now == static_cast<std::time_t>(-1))
        return timeFunctionFailed("time()");
    return {};
}

StatusCode QvEnvironment::getTimeOfDay(Str *text) {
    long now = 0;
    StatusCode status = getTimeOfDay(&now);
    if (status.isNotSuccess())
        return status;
    // Gives the asctime-style local text of the current time.
    return getLocalAscTime(now, *text);
}

// Gives the current time as a generalized time in UTC.
StatusCode QvEnvironment::getUTC(Str *text) {
    std::tm t{};
    if (!toUniversalTime(std::time(nullptr), t))
        return QvLog::log_internal_error(__FILE__, __LINE__);
    *text = generalizedText(t);
    return {};
}

// Reads the first 14 characters of TEXT as YYYYMMDDhhmmss in UTC and gives the local broken-down
// time.
void qvenv_getTimeStruct(const char *text, std::tm &out) {
    std::tm fields{};
    fields.tm_sec = qvenv_chrarrtoi(text, 12, 2);
    fields.tm_min = qvenv_chrarrtoi(text, 10, 2);
    fields.tm_hour = qvenv_chrarrtoi(text, 8, 2);
    fields.tm_mday = qvenv_chrarrtoi(text, 6, 2);
    fields.tm_mon = qvenv_chrarrtoi(text, 4, 2) - 1;
    fields.tm_year = qvenv_chrarrtoi(text, 0, 4) - 1900;
    // timegm normalizes fields that are out of range. For example, a month of 00 becomes December
    // of the year before.
    const std::time_t value = timegm(&fields);
    // OUT is cleared first, so a failed conversion leaves zeros instead of earlier values.
    out = std::tm{};
    toLocalTime(value, out);
}

// Parses LENGTH characters at OFFSET with atoi, with LENGTH clamped to 0..11. Only leading digits
// count, and no digits give 0; copying stops early at a NUL. For example, ("20010201", 4, 2) gives
// 2.
int qvenv_chrarrtoi(const char *text, int offset, int length) {
    char field[12] = {};
    if (length < 0)
        length = 0;
    if (length > 11)
        length = 11;
    std::strncpy(field, text + offset, static_cast<std::size_t>(length));
    field[length] = '\0';
    return std::atoi(field);
}

// Gives the asctime-style local text of a generalized time passed as text.
StatusCode QvEnvironment::getLocalAscTime(const Str &generalizedTime, Str &out) {
    // Fields that the text does not reach read as 0; nothing beyond the text is read.
    char fields[GENERALIZED_FIELDS + 1] = {};
    std::strncpy(fields, generalizedTime.ptr(),
                 std::min<std::size_t>(GENERALIZED_FIELDS, generalizedTime.numBytes()));
    std::tm t{};
    qvenv_getTimeStruct(fields, t);
    out = ascText(t);
    return {};
}

// Gives empty text when the local conversion fails; the status is success either way.
StatusCode QvEnvironment::getLocalAscTime(long value, Str &out) {
    std::tm t{};
    out = toLocalTime(value, t) ? ascText(t) : Str();
    return {};
}

// YEAR is years since 1900, as in tm_year, so 2001 gives 101; MONTH runs from 1 to 12.
StatusCode QvEnvironment::getDate(int *month, int *day, int *year) {
    std::tm t{};
    if (!toLocalTime(std::time(nullptr), t))
        return timeFunctionFailed("localtime()");
    *month = t.tm_mon + 1;
    *day = t.tm_mday;
    *year = t.tm_year;
    return {};
}

StatusCode QvEnvironment::getDate(Str *text) {
    // Uses the date format of the user's locale. If formatting fails, TEXT becomes empty.
    const char *format = getDateFormat(static_cast<const QvLocale *>(nullptr));
    std::tm t{};
    if (!toLocalTime(std::time(nullptr), t))
        return timeFunctionFailed("localtime()");
    Str date;
    formatTime(t, format, DATE_BUFFER, date);
    *text = date;
    return {};
}

// The caller owns the new Time; TIME is null on any error.
StatusCode QvEnvironment::getTimeObject(Time *&time) {
    time = nullptr;
    int hour = 0;
    int minute = 0;
    int second = 0;
    StatusCode status = getTime(&hour, &minute, &second);
    if (status.isError())
        return status;
    time = new Time(hour, minute, second);
    return status;
}

StatusCode QvEnvironment::getDateObject(Date *&date) {
    date = nullptr;
    int month = 0;
    int day = 0;
    int year = 0;
    StatusCode status = getDate(&month, &day, &year);
    if (status.isError())
        return status;
    // getDate gives years since 1900, so 1900 is added back here.
    date = new Date(static_cast<unsigned>(day), static_cast<unsigned>(month),
                    static_cast<unsigned>(year + 1900));
    return status;
}

StatusCode QvEnvironment::getTimeFromStr(const Str &text, const char *format, long *value) {
    std::tm fields{};
    if (!qvStrptime(text.ptr(), format, &fields))
        return systemError(MSG_NOT_A_TIME, {std::string(text.ptr(), text.numBytes())});
    // -1 lets mktime decide whether daylight saving is in force.
    fields.tm_isdst = -1;
    const std::time_t result = fromLocalTime(fields);
    *value = static_cast<long>(result);
    if (result == static_cast<std::time_t>(-1))
        return timeFunctionFailed("mktime()");
    return {};
}

StatusCode QvEnvironment::getStrFromTime(long value, const char *format, Str &out, int shift) {
    std::tm t{};
    StatusCode status = breakDown(value, shift, t);
    if (status.isNotSuccess())
        return status;
    if (!formatTime(t, format, FORMAT_BUFFER, out))
        return timeFunctionFailed("strftime()");
    return {};
}

StatusCode QvEnvironment::getStrsFromTime(const long &value, const QvLocale &locale, Str &date,
                                          Str &time, int shift) {
    return getStrsFromTime(value, locale.toString(), date, time, shift);
}

// Formats VALUE with the formats from the locale's row of date_time_locale_map. The row is matched
// on the name up to its first dot, with exact case. For example, fr_FR.UTF-8 matches fr_FR, and a
// name that is not listed uses the defaults.
StatusCode QvEnvironment::getStrsFromTime(const long &value, const Str &localeName, Str &date,
                                          Str &time, int shift) {
    std::tm t{};
    StatusCode status = breakDown(value, shift, t);
    if (status.isNotSuccess())
        return status;
    const std::string name(localeName.ptr(), localeName.numBytes());
    const std::string language = name.substr(0, name.find('.'));
    const char *dateFormat = DEFAULT_DATE_FORMAT;
    const char *timeFormat = DEFAULT_TIME_FORMAT;
    {
        // The rows are read under the lock because initTimeAndDateFormats writes them.
        ScopedMutex hold(mutex);
        for (const DateTimeFormats *row = date_time_locale_map; row->name; ++row) {
            if (language == row->name) {
                dateFormat = row->dateFormat;
                timeFormat = row->timeFormat;
                break;
            }
        }
    }
    if (!formatTime(t, dateFormat, FORMAT_BUFFER, date))
        return timeFunctionFailed("strftime()");
    if (!formatTime(t, timeFormat, FORMAT_BUFFER, time))
        return timeFunctionFailed("strftime()");
    return {};
}

// For example, 0 gives 19700101000000.0Z.
StatusCode QvEnvironment::getGeneralizedTime(long value, Str &out) {
    std::tm t{};
    if (!toUniversalTime(value, t))
        return timeFunctionFailed("gmtime()");
    out = generalizedText(t);
    return {};
}

// Parses the first 14 characters as YYYYMMDDhhmmss. A Z anywhere in the text, not only at the end,
// makes the fields UTC; otherwise they are local time, and mktime decides daylight saving.
StatusCode QvEnvironment::getGeneralizedTime(const Str &text, long &value) {
    const std::string_view whole(text.ptr(), static_cast<std::size_t>(text.numBytes()));
    if (whole.size() < GENERALIZED_FIELDS || !allDigits(whole.substr(0, GENERALIZED_FIELDS)))
        return timeFunctionFailed("strptime()");
    const std::string digits(whole.substr(0, GENERALIZED_FIELDS));
    std::tm fields{};
    fields.tm_year = qvenv_chrarrtoi(digits.c_str(), 0, 4) - 1900;
    fields.tm_mon = qvenv_chrarrtoi(digits.c_str(), 4, 2) - 1;
    fields.tm_mday = qvenv_chrarrtoi(digits.c_str(), 6, 2);
    fields.tm_hour = qvenv_chrarrtoi(digits.c_str(), 8, 2);
    fields.tm_min = qvenv_chrarrtoi(digits.c_str(), 10, 2);
    fields.tm_sec = qvenv_chrarrtoi(digits.c_str(), 12, 2);
    // The ranges that the C library's parser accepts for these fields.
    if (fields.tm_mon < 0 || fields.tm_mon > 11 || fields.tm_mday < 1 || fields.tm_mday > 31 ||
        fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 61)
        return timeFunctionFailed("strptime()");
    std::time_t result;
    if (whole.find('Z') != std::string_view::npos) {
        result = timegm(&fields);
    } else {
        fields.tm_isdst = -1;
        result = fromLocalTime(fields);
    }
    value = static_cast<long>(result);
    if (result == static_cast<std::time_t>(-1))
        return timeFunctionFailed("mktime()");
    return {};
}

// Each call looks the locale up afresh through formatsOf instead of reading date_time_locale_map.
const char *QvEnvironment::getDateFormat(const QvLocale *locale) {
    return formatsOf(languageName(locale)).dateFormat;
}

const char *QvEnvironment::getTimeFormat(const QvLocale *locale) {
    return formatsOf(languageName(locale)).timeFormat;
}

const char *QvEnvironment::getDateFormat(const Str &localeName) {
    return formatsOf(localeName).dateFormat;
}

const char *QvEnvironment::getTimeFormat(const Str &localeName) {
    return formatsOf(localeName).timeFormat;
}

const char *QvEnvironment::getDateTimeFormat() { return DATE_TIME_FORMAT; }

// The UTC fields of VALUE are read back as local time with daylight saving taken as in force,
// which shifts VALUE by the zone's offset.
StatusCode QvEnvironment::toUTC(long &value) {
    std::tm t{};
    if (!toUniversalTime(value, t))
        return timeFunctionFailed("gmtime()");
    t.tm_isdst = 1;
    const std::time_t result = fromLocalTime(t);
    value = static_cast<long>(result);
    if (result == static_cast<std::time_t>(-1))
        return timeFunctionFailed("mktime()");
    return {};
}

StatusCode QvEnvironment::toLocal(long &value) {
    std::tm t{};
    if (!toUniversalTime(value, t))
        return timeFunctionFailed("gmtime()");
    t.tm_isdst = -1;
    const std::time_t shifted = fromLocalTime(t);
    if (shifted == static_cast<std::time_t>(-1))
        return timeFunctionFailed("mktime()");
    // shifted is VALUE minus the zone's offset east of UTC, so 2 × VALUE − shifted adds that
    // offset. For example, two hours east gives shifted = VALUE − 7200 and a result of VALUE +
    // 7200. On failure VALUE is left unchanged.
    value = 2 * value - static_cast<long>(shifted);
    return {};
}

} // namespace qv
