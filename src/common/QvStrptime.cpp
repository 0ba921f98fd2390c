#include "common/QvStrptime.h"

#include <cctype>
#include <cstring>

namespace qv {

namespace {

constexpr int MAX_FIELD_LENGTH = 5;

bool endsField(char c) { return c == '\0' || c == ':' || c == '/' || c == '.' || c == ' '; }

// The C library's decimal conversion of at most LENGTH characters: leading blanks and a sign,
// then digits up to the first other character; 0 when there are none.
int decimal(const char *text, int length) {
    int i = 0;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int value = 0;
    for (; i < length && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

void skipNonDigits(int &position, const char *text) {
    while (text[position] != '\0' && !std::isdigit(static_cast<unsigned char>(text[position])))
        ++position;
}

} // namespace

void strptime_conv(int &position, const char *text, int &value) {
    const int start = position;
    while (position - start < MAX_FIELD_LENGTH && !endsField(text[position]))
        ++position;
    value = decimal(text + start, position - start);
    if (text[position] != '\0')
        ++position;
}

int strptime_conv_year(int year) {
    if (year < 1901)
        return year < 71 ? year + 100 : year;
    return year - 1900;
}

int qvStrptime(const char *text, const char *format, std::tm *tm) {
    if (tm == nullptr)
        return 0;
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
    tm->tm_mon = month - 1;
    tm->tm_year = strptime_conv_year(year);
    return 1;
}

} // namespace qv
