/*
 * Writes and reads the items of the line-oriented status stream. Each writer puts one item and a
 * newline on the stream, then reports whether the stream has not failed. Each reader first skips
 * white space with skipSpace, then takes the item one character at a time with peek and get.
 * Numbers go through std::to_chars and a hand-written digit loop rather than stream formatting, so
 * neither side depends on the stream's locale or flags.
 */
#include "common/StatusStreamItems.h"

#include "common/ProblemRecord.h"

#include <charconv>
#include <istream>
#include <limits>
#include <ostream>

namespace qv {

namespace {

// The six white-space characters of the C locale, fixed here so that an imbued locale cannot
// change what separates items.
bool isSpace(int ch) {
    return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\v' || ch == '\f';
}

// Also stops at end of input, because peek then returns eof, which matches none of these
// characters.
void skipSpace(std::istream &is) {
    while (isSpace(is.peek()))
        is.get();
}

bool isDigit(int ch) { return ch >= '0' && ch <= '9'; }

bool good(const std::ostream &os) { return !os.fail(); }

} // namespace

bool StatusStreamItems::writeNumber(std::ostream &os, long long value) {
    // A long long needs at most 20 characters (a sign and 19 digits), so the buffer always has
    // room for the newline written right after them.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\n';
    os.write(text, result.ptr + 1 - text);
    return good(os);
}

bool StatusStreamItems::writeCharacter(std::ostream &os, char value) {
    const char text[2] = {value, '\n'};
    os.write(text, sizeof text);
    return good(os);
}

bool StatusStreamItems::writeOid(std::ostream &os, const std::string &dotted) {
    os.write(dotted.data(), static_cast<std::streamsize>(dotted.size()));
    // The blank is left on the stream by readOid, which stops at the first non-digit, non-dot
    // character; the next reader's skipSpace then consumes it.
    os.write(" \n", 2);
    return good(os);
}

bool StatusStreamItems::writeLineEnd(std::ostream &os) {
    os.put('\n');
    return good(os);
}

bool StatusStreamItems::readNumber(std::istream &is, long long &value) {
    skipSpace(is);
    const bool negative = is.peek() == '-';
    if (negative)
        is.get();
    // Accumulated as a negative number, whose range is the larger one.
    constexpr long long lowest = std::numeric_limits<long long>::min();
    long long accumulated = 0;
    int digits = 0;
    for (int ch = is.peek(); isDigit(ch); ch = is.peek()) {
        is.get();
        const int digit = ch - '0';
        // Worked example: with accumulated at -922337203685477580, digit 8 gives a bound of
        // -922337203685477580, which passes and reaches lowest exactly; digit 9 gives a bound of
        // -922337203685477579, which fails.
        if (accumulated < (lowest + digit) / 10)
            return false;
        accumulated = accumulated * 10 - digit;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (negative) {
        value = accumulated;
        return true;
    }
    // Only an unsigned "9223372036854775808" reaches lowest here, and its negation does not fit in
    // a long long.
    if (accumulated == lowest)
        return false;
    value = -accumulated;
    return true;
}

bool StatusStreamItems::readCharacter(std::istream &is, char &value) {
    skipSpace(is);
    const int ch = is.get();
    if (ch == std::istream::traits_type::eof())
        return false;
    value = static_cast<char>(ch);
    return true;
}

bool StatusStreamItems::readOid(std::istream &is, std::string &dotted) {
    skipSpace(is);
    std::string text;
    for (int ch = is.peek(); isDigit(ch) || ch == '.'; ch = is.peek()) {
        // The check comes before the append, so a run one character longer than the maximum fails
        // instead of being cut short.
        if (text.size() == ProblemRecord::MAX_DOTTED_OID_LENGTH)
            return false;
        text += static_cast<char>(is.get());
    }
    if (!ProblemRecord::isDottedOid(text))
        return false;
    dotted = std::move(text);
    return true;
}

} // namespace qv
