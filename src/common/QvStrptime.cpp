/*
 * Reads a date-and-time text by matching FORMAT, by exact string comparison, against the seven
 * known formats, then pulling numeric fields in that format's order. strptime_conv splits fields
 * on separators instead of checking them against the format. Hour, minute and second go straight
 * into TM, while year, month and day wait in locals and are written only once a format has
 * matched. The daylight flag is copied from the current local time before the text and format are
 * checked.
 */
#include "common/QvStrptime.h"

#include "common/LeadingDecimal.h"

#include <cctype>
#include <cstring>

namespace qv {

namespace {

constexpr int MAX_FIELD_LENGTH = 5;

bool endsField(char c) { return c == '\0' || c == ':' || c == '/' || c == '.' || c == ' '; }

void skipNonDigits(int &position, const char *text) {
    while (text[position] != '\0' && !std::isdigit(static_cast<unsigned char>(text[position])))
        ++position;
}

} // namespace

void strptime_conv(int &position, const char *text, int &value) {
    const int start = position;
    // The field ends at a separator, at the end of the text, or after MAX_FIELD_LENGTH characters,
    // whichever comes first.
    while (position - start < MAX_FIELD_LENGTH && !endsField(text[position]))
        ++position;
    // A field of at most MAX_FIELD_LENGTH digits never reaches the limit of the conversion.
    value =
        static_cast<int>(leadingDecimal(text + start, static_cast<std::size_t>(position - start)));
    // Exactly one separator is skipped, and never the terminating null, so every later call reads
    // an empty field. For example, "12:34:56 01/02/24" in FMT2b gives 12, 34 and 56, then month 1,
    // day 2 and year 24.
    if (text[position] != '\0')
        ++position;
}

// For example, 24 becomes 124 (2024), 85 stays 85 (1985), and 1999 becomes 99; a year from 71 to
// 1900 is returned unchanged.
int strptime_conv_year(int year) {
    if (year < 1901)
        return year < 71 ? year + 100 : year;
    return year - 1900;
}

int qvStrptime(const char *text, const char *format, std::tm *tm) {
    if (tm == nullptr)
        return 0;
    // The flag is taken from the current moment and not from the parsed date, and it is set
    // whenever TM is non-null, even when the result is 0.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr)
        tm->tm_isdst = local.tm_isdst;
    if (text == nullptr || format == nullptr)
        return 0;

    int position = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    const auto readTime = [&] {
        strptime_conv(position, text, tm->tm_hour);
        strptime_conv(position, text, tm->tm_min);
        strptime_conv(position, text, tm->tm_sec);
        // Skips any further non-digit text, such as extra blanks, so the date fields start at the
        // next digit.
        skipNonDigits(position, text);
    };
    if (std::strcmp(format, FMT1) == 0) {
        strptime_conv(position, text, year);
        strptime_conv(position, text, month);
        strptime_conv(position, text, day);
        strptime_conv(position, text, tm->tm_hour);
        strptime_conv(position, text, tm->tm_min);
        strptime_conv(position, text, tm->tm_sec);
    } else if (std::strcmp(format, FMT2a) == 0 || std::strcmp(format, FMT2b) == 0) {
        readTime();
        strptime_conv(position, text, month);
        strptime_conv(position, text, day);
        strptime_conv(position, text, year);
    } else if (std::strcmp(format, FMT3a) == 0 || std::strcmp(format, FMT3b) == 0 ||
               std::strcmp(format, FMT3c) == 0 || std::strcmp(format, FMT3d) == 0) {
        readTime();
        strptime_conv(position, text, day);
        strptime_conv(position, text, month);
        strptime_conv(position, text, year);
    } else {
        return 0;
    }
    tm->tm_mday = day;
    // tm_mon counts from 0, so a month read as 1 is stored as 0.
    tm->tm_mon = month - 1;
    tm->tm_year = strptime_conv_year(year);
    return 1;
}

} // namespace qv
