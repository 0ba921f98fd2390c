/*
 * Turns integers and doubles into text with the locale's group separators and signs, and reads
 * such text back into numbers. reset copies the delimiters from localeconv into five strings that
 * every later call reads; the constructors call it unless the status passed in has already failed.
 * Writing passes the C library's decimal text through insertNumericDelimiters. Reading has
 * plainNumber check and strip the separators through removeNumericDelimiters before Str's intVal
 * or floatVal. The narrow integer getters all go through get(long) and then a range check.
 */
#include "common/NumericFormatter.h"

#include "common/QvLog.h"
#include "common/StatusCode.h"
#include "common/Trace.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The server error of a failed step, naming this module and the step's line.
#define QV_NUMBER_ERROR() QvLog::set_server_error(__FILE__, __LINE__)

namespace qv {

namespace {

constexpr const char *TAG = "XLNF";

// The grouping by which a text is read when the locale groups nothing: every three digits.
constexpr char READING_GROUPING[] = "\3";

// The first whole character of TEXT in the current locale, or FALLBACK when TEXT is missing or
// empty. When the locale cannot tell a character's length, the whole text is taken.
std::string firstCharacter(const char *text, const char *fallback) {
    // A missing or empty delimiter takes FALLBACK. For the positive sign that fallback is empty,
    // so such a locale writes no plus sign.
    if (text == nullptr || *text == '\0')
        return fallback;
    // mblen gives the byte length of the first character, so a three-byte UTF-8 separator keeps
    // all three bytes, not only the first.
    const int length = std::mblen(text, MB_CUR_MAX);
    // Resets mblen's internal shift state so a state-dependent encoding does not carry a half-read
    // shift into the next call.
    std::mblen(nullptr, 0);
    // A result of 0 or -1 (an invalid or incomplete first character) keeps the whole text rather
    // than cutting it to a length the locale cannot confirm.
    if (length <= 0)
        return text;
    return std::string(text, static_cast<std::size_t>(length));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool startsWith(const std::string &text, std::size_t at, const std::string &prefix) {
    return !prefix.empty() && text.compare(at, prefix.size(), prefix) == 0;
}

// The size of group INDEX (0: the rightmost) of GROUPING; 0 when grouping stops there.
int groupSize(const std::string &grouping, std::size_t index) {
    if (grouping.empty())
        return 0;
    // Past the last entry the last size repeats: with "\3", index 5 still reads 3.
    const auto size = static_cast<unsigned char>(grouping[std::min(index, grouping.size() - 1)]);
    // A size of 0, or of CHAR_MAX or more, ends grouping at that group.
    return size == 0 || size >= CHAR_MAX ? 0 : size;
}

template <typename T> std::string decimal(T value) {
    // 32 bytes hold any long or unsigned int in decimal, sign included, so to_chars has room here.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

Str toStr(const std::string &text) {
    Str out;
    out.loadBuffer(text.data(), static_cast<int>(text.size()));
    return out;
}

} // namespace

NumericFormatter::NumericFormatter() {
    setDefaults();
    reset();
}

// LOCALE is not read; the delimiters come from the process-wide C locale.
NumericFormatter::NumericFormatter(StatusCode &sc, const QvLocale & /*locale*/) {
    setDefaults();
    // A failed status on entry leaves the setDefaults values in place, with no localeconv call.
    if (sc.isSuccess())
        reset();
}

void NumericFormatter::setDefaults() {
    decimalPoint_ = ".";
    groupSeparator_ = ",";
    grouping_.clear();
    positiveSign_.clear();
    negativeSign_ = "-";
}

void NumericFormatter::reset() {
    Trace trc(TAG, "NumericFormatter::reset()", 4);
    const std::lconv *conventions = std::localeconv();
    decimalPoint_ = firstCharacter(conventions->decimal_point, ".");
    groupSeparator_ = firstCharacter(conventions->thousands_sep, ",");
    positiveSign_ = firstCharacter(conventions->positive_sign, "");
    negativeSign_ = firstCharacter(conventions->negative_sign, "-");
    // A grouping whose first byte is CHAR_MAX means no grouping; it is stored empty, so writing
    // inserts no separators.
    const char *grouping = conventions->grouping;
    if (grouping != nullptr && *grouping != '\0' && *grouping != CHAR_MAX)
        grouping_ = grouping;
    else
        grouping_.clear();
}

// ---- Writing ------------------------------------------------------------------------------------

void NumericFormatter::insertNumericDelimiters(std::string &text) const {
    // The ASCII minus that the C library writes is stripped here and replaced below by the
    // locale's negative sign.
    const bool negative = !text.empty() && text[0] == '-';
    std::string body = negative ? text.substr(1) : text;
    // The integer part is the run of digits at the start (a decimal point or an exponent ends
    // it); a separator equal to the decimal point would make the number unreadable.
    std::size_t k = 0;
    // K stops at the first non-digit, so for "1234.5" K is 4 and the fraction and any exponent get
    // no separators.
    while (k < body.size() && isDigit(body[k]))
        ++k;
    if (groupSeparator_ != decimalPoint_) {
        // Walks the groups from the right, moving K left by each group size and inserting there.
        // An insertion only shifts text to the right of K, so the positions still to be used stay
        // valid. With grouping "\3", "1234567" becomes "1234,567" and then "1,234,567", and the
        // loop stops when K=1 is no longer above 3.
        for (std::size_t group = 0;; ++group) {
            const int size = groupSize(grouping_, group);
            // Stops when grouping ends or the remaining digits fit in one group, so the leftmost
            // group is never empty.
            if (size == 0 || k <= static_cast<std::size_t>(size))
                break;
            k -= static_cast<std::size_t>(size);
            body.insert(k, groupSeparator_);
        }
    }
    // The positive sign goes only in front of a digit, so a text such as inf from the double
    // writer gets none.
    if (negative)
        text = negativeSign_ + body;
    else if (!positiveSign_.empty() && !body.empty() && isDigit(body[0]))
        text = positiveSign_ + body;
    else
        text = body;
}

Str NumericFormatter::format(StatusCode &sc, signed char value) const {
    return format(sc, static_cast<long>(value));
}

Str NumericFormatter::format(StatusCode &sc, short value) const {
    return format(sc, static_cast<long>(value));
}

Str NumericFormatter::format(StatusCode &sc, int value) const {
    return format(sc, static_cast<long>(value));
}

Str NumericFormatter::format(StatusCode &sc, long value) const {
    Trace trc(TAG, "NumericFormatter::format(StatusCode&,long)", 4);
    std::string text = decimal(value);
    insertNumericDelimiters(text);
    // decimal yields at least one digit, so the error branch is taken only if the text comes back
    // empty.
    sc = text.empty() ? QV_NUMBER_ERROR() : SC_SUCCESS;
    return toStr(text);
}

Str NumericFormatter::format(StatusCode &sc, unsigned char value) const {
    return format(sc, static_cast<unsigned int>(value));
}

Str NumericFormatter::format(StatusCode &sc, unsigned short value) const {
    return format(sc, static_cast<unsigned int>(value));
}

Str NumericFormatter::format(StatusCode &sc, unsigned int value) const {
    Trace trc(TAG, "NumericFormatter::format(StatusCode&,unsigned int)", 4);
    std::string text = decimal(value);
    insertNumericDelimiters(text);
    sc = text.empty() ? QV_NUMBER_ERROR() : SC_SUCCESS;
    return toStr(text);
}

Str NumericFormatter::format(StatusCode & /*sc*/, double value) const {
    Trace trc(TAG, "NumericFormatter::format(StatusCode&,double)", 4);
    Str plain;
    // The plain text comes from Str::append(double), so its decimal point and exponent pass
    // through unchanged; only the leading run of digits is grouped.
    plain.append(value);
    std::string text(plain.ptr(), static_cast<std::size_t>(plain.numBytes()));
    insertNumericDelimiters(text);
    return toStr(text);
}

// ---- Reading ------------------------------------------------------------------------------------

bool NumericFormatter::removeNumericDelimiters(std::string &text) const {
    // When the separator equals the decimal point it could not be told apart, so the text is left
    // whole and reported readable.
    if (groupSeparator_ == decimalPoint_)
        return true;
    std::size_t end = text.size();
    // Blanks at either end are skipped for the scan but stay in the text.
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    std::size_t at = 0;
    while (at < end && isBlank(text[at]))
        ++at;
    // The locale's signs are tried first, then an ASCII '-' or '+', so "-5" still reads in a
    // locale whose negative sign differs.
    if (startsWith(text, at, negativeSign_))
        at += negativeSign_.size();
    else if (startsWith(text, at, positiveSign_))
        at += positiveSign_.size();
    else if (at < end && (text[at] == '-' || text[at] == '+'))
        ++at;

    // The integer part: digits and separators; each group is the digits between two
    // separators.
    const std::size_t start = at;
    // Starts with one empty group, and each separator opens another. For "1,234,567" the list ends
    // as 1, 3, 3.
    std::vector<std::size_t> groupLengths{0};
    while (at < end) {
        if (isDigit(text[at])) {
            ++groupLengths.back();
            ++at;
        } else if (at + groupSeparator_.size() <= end && startsWith(text, at, groupSeparator_)) {
            // A separator must end before the trailing blanks; one that would run into them stops
            // the scan instead.
            groupLengths.push_back(0);
            at += groupSeparator_.size();
        } else {
            break;
        }
    }
    // No separator was seen, so the text goes on unchanged, with its sign, fraction and blanks.
    if (groupLengths.size() == 1)
        return true;

    // An empty locale grouping is read by threes, so "1,234" is accepted in the C locale even
    // though that locale writes no separators.
    const std::string grouping = grouping_.empty() ? std::string(READING_GROUPING) : grouping_;
    const std::size_t groups = groupLengths.size();
    // Checks from the right: each inner group must match its size exactly, and the leftmost group
    // may hold 1 up to size digits. "1,234,567" passes (3, 3, then 1). "12,34" fails on its
    // rightmost group of 2, and "1234," fails on its empty rightmost group.
    for (std::size_t fromRight = 0; fromRight < groups; ++fromRight) {
        const std::size_t length = groupLengths[groups - 1 - fromRight];
        const int size = groupSize(grouping, fromRight);
        // Grouping has ended while groups remain, so a separator stands where none belongs.
        if (size == 0)
            return false;
        const bool leftmost = fromRight == groups - 1;
        if (leftmost ? (length == 0 || length > static_cast<std::size_t>(size))
                     : length != static_cast<std::size_t>(size))
            return false;
    }

    std::string digits;
    // Between START and AT there are only digits and whole separators, so stepping over the
    // separator bytes cannot split a digit.
    for (std::size_t i = start; i < at;) {
        if (isDigit(text[i])) {
            digits += text[i++];
        } else {
            i += groupSeparator_.size();
        }
    }
    // Only the grouped span is replaced; the blanks, the sign and any fraction around it stay for
    // Str's reader.
    text.replace(start, at - start, digits);
    return true;
}

bool NumericFormatter::plainNumber(const Str &text, Str &plain) const {
    std::string bytes(text.ptr(), static_cast<std::size_t>(text.numBytes()));
    bool blank = true;
    for (char c : bytes)
        blank = blank && isBlank(c);
    // Empty or all-blank text is refused before any parsing, which gives the value 0 and an error.
    if (blank || !removeNumericDelimiters(bytes))
        return false;
    plain = toStr(bytes);
    return true;
}

StatusCode NumericFormatter::get(const Str &text, long &value) const {
    Trace trc(TAG, "NumericFormatter::get(const Str&,long&)", 4);
    value = 0;
    Str plain;
    if (!plainNumber(text, plain))
        return QV_NUMBER_ERROR();
    long number = 0;
    if (!plain.intVal(number))
        return QV_NUMBER_ERROR();
    value = number;
    return SC_SUCCESS;
}

namespace {

// Reads TEXT as a long within [LOW, HIGH] into VALUE (0 on failure).
template <typename T>
StatusCode getRanged(const NumericFormatter &formatter, const Str &text, long low, long high,
                     T &value) {
    value = 0;
    long number = 0;
    // Every narrow getter reads a long first, so separators and signs behave the same for each.
    StatusCode status = formatter.get(text, number);
    if (status.isNotSuccess())
        return status;
    // Out-of-range values are refused before the cast, so 300 read into an unsigned char fails
    // rather than wrapping.
    if (number < low || number > high)
        return QV_NUMBER_ERROR();
    value = static_cast<T>(number);
    return SC_SUCCESS;
}

} // namespace

StatusCode NumericFormatter::get(const Str &text, int &value) const {
    return getRanged(*this, text, INT32_MIN, INT32_MAX, value);
}

StatusCode NumericFormatter::get(const Str &text, signed char &value) const {
    return getRanged(*this, text, SCHAR_MIN, SCHAR_MAX, value);
}

StatusCode NumericFormatter::get(const Str &text, unsigned char &value) const {
    return getRanged(*this, text, 0, UCHAR_MAX, value);
}

StatusCode NumericFormatter::get(const Str &text, short &value) const {
    return getRanged(*this, text, SHRT_MIN, SHRT_MAX, value);
}

StatusCode NumericFormatter::get(const Str &text, unsigned short &value) const {
    return getRanged(*this, text, 0, USHRT_MAX, value);
}

StatusCode NumericFormatter::get(const Str &text, unsigned int &value) const {
    // The low bound is INT32_MIN, so for example -1 passes the check and the cast stores
    // 4294967295.
    return getRanged(*this, text, INT32_MIN, UINT32_MAX, value);
}

StatusCode NumericFormatter::get(const Str &text, float &value) const {
    Trace trc(TAG, "NumericFormatter::get(const Str&,float&)", 4);
    value = 0;
    Str plain;
    if (!plainNumber(text, plain))
        return QV_NUMBER_ERROR();
    float number = 0;
    if (!plain.floatVal(number))
        return QV_NUMBER_ERROR();
    value = number;
    return SC_SUCCESS;
}

StatusCode NumericFormatter::get(const Str &text, double &value) const {
    Trace trc(TAG, "NumericFormatter::get(const Str&,double&)", 4);
    value = 0;
    Str plain;
    if (!plainNumber(text, plain))
        return QV_NUMBER_ERROR();
    double number = 0;
    if (!plain.floatVal(number))
        return QV_NUMBER_ERROR();
    value = number;
    return SC_SUCCESS;
}

} // namespace qv
