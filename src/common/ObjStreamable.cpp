/*
 * Writes objects to a text stream and reads the same layout back. Each object is a header
 * "<type><version>{" or "<type><level><version>{" plus a newline, then a body of primitive values
 * each followed by one white-space character, then a closing "\n}\n". Callers must keep a matching
 * order: a begin, the fields in the order they were written, then an end. Each reader relies on
 * the step before it having consumed exactly its own separator. ObjStreamableOstream stores one
 * header or the closing text ready-made and writes it on demand.
 */
#include "common/ObjStreamable.h"

#include "common/QvLog.h"
#include "common/Trace.h"

#include <charconv>
#include <climits>
#include <istream>
#include <ostream>

// The server error of a reader or writer, naming this module and the line that found it.
#define QV_STREAM_ERROR() QvLog::set_server_error(__FILE__, __LINE__)

namespace qv {

namespace {

constexpr const char *TAG = "XOBV";
constexpr unsigned long MSG_SYSTEM_ERROR = 83;
// Longer than any floating-point number that the writer produces.
constexpr int MAX_NUMBER_TEXT = 64;

bool isSpace(int ch) {
    return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\v' || ch == '\f';
}

void skipSpace(std::istream &is) {
    while (isSpace(is.peek()))
        is.get();
}

// Takes characters up to and including the next C; false when the stream ends first.
bool skipThrough(std::istream &is, char c) {
    // Anything before the next C is discarded, so a reader may start ahead of the header.
    for (int ch = is.get(); ch != std::istream::traits_type::eof(); ch = is.get()) {
        if (ch == static_cast<unsigned char>(c))
            return true;
    }
    return false;
}

// After optional white space, the character C must follow.
bool expect(std::istream &is, char c) {
    skipSpace(is);
    // The character is consumed even when it does not match, which leaves the stream past the bad
    // character.
    return is.get() == static_cast<unsigned char>(c);
}

// The separator after a primitive value: one white-space character.
bool takeSeparator(std::istream &is) { return isSpace(is.get()); }

// One line end: a newline, or a carriage return and a newline.
bool takeLineEnd(std::istream &is) {
    // A carriage return that is not followed by a newline fails.
    int ch = is.get();
    if (ch == '\r')
        ch = is.get();
    return ch == '\n';
}

// A decimal integer after optional white space: an optional minus sign and at least one
// digit. False when no digit stands there or the number does not fit in an int.
bool readNumber(std::istream &is, int &out) {
    skipSpace(is);
    // Only a minus sign is accepted; a leading plus does not count as a number here.
    const bool negative = is.peek() == '-';
    if (negative)
        is.get();
    long long magnitude = 0;
    int digits = 0;
    for (int ch = is.peek(); ch >= '0' && ch <= '9'; ch = is.peek()) {
        is.get();
        magnitude = magnitude * 10 + (ch - '0');
        // Stops once the magnitude exceeds 2147483648. That keeps long long from overflowing on
        // long digit runs and still admits "-2147483648". The digits read so far stay consumed.
        if (magnitude > -static_cast<long long>(INT_MIN))
            return false;
        ++digits;
    }
    // "2147483648" without a sign gets through the loop but fails here, because it is above
    // INT_MAX.
    if (digits == 0 || (!negative && magnitude > INT_MAX))
        return false;
    out = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

void appendNumber(std::string &text, int value) {
    // 16 bytes hold any int in decimal, sign included.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, result.ptr);
}

// Type 7, level 2 and version 1 give "<7><2><1>{" and a newline; a null LEVEL drops the middle
// field.
std::string openingText(ObjType_t type, const int *level, ObjVersion version) {
    std::string text = "<";
    appendNumber(text, type);
    text += "><";
    if (level) {
        appendNumber(text, *level);
        text += "><";
    }
    appendNumber(text, version);
    text += ">{\n";
    return text;
}

// Together with the newline that ends the header, an object with no fields is written as "{", two
// newlines, "}" and a newline.
constexpr char CLOSING_TEXT[] = "\n}\n";

bool writeText(std::ostream &os, const char *text, std::size_t length) {
    os.write(text, static_cast<std::streamsize>(length));
    // End-of-file on the stream counts as a failed write as well.
    return !os.fail() && !os.eof();
}

} // namespace

std::ostream &operator<<(std::ostream &os, const ObjVersion &version) {
    std::string text;
    appendNumber(text, version);
    return os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::istream &operator>>(std::istream &is, ObjVersion &version) {
    int number = 0;
    // On a bad number VERSION keeps its old value and failbit is set, so chained extractions stop.
    if (readNumber(is, number))
        version = number;
    else
        is.setstate(std::ios_base::failbit);
    return is;
}

StatusCode ObjStreamable::outstdBeginString(std::ostream &os, ObjType_t type, ObjVersion version) {
    Trace trc(TAG, "ObjStreamable::outstdBeginString(ostream&,ObjType_t,ObjVersion)", 4);
    const std::string text = openingText(type, nullptr, version);
    if (!writeText(os, text.data(), text.size()))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::outstdBeginString(std::ostream &os, ObjType_t type, int level,
                                            ObjVersion version) {
    Trace trc(TAG, "ObjStreamable::outstdBeginString(ostream&,ObjType_t,int,ObjVersion)", 4);
    const std::string text = openingText(type, &level, version);
    if (!writeText(os, text.data(), text.size()))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::outstdEndString(std::ostream &os) {
    Trace trc(TAG, "ObjStreamable::outstdEndString(ostream&)", 4);
    if (!writeText(os, CLOSING_TEXT, sizeof(CLOSING_TEXT) - 1))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::outstd(std::ostream &os, char value) {
    Trace trc(TAG, "ObjStreamable::outstd(ostream&,char)", 4);
    // The byte is written raw, so a blank or newline char is stored as it is; its reader takes the
    // next byte without skipping anything.
    const char text[] = {value, ' '};
    if (!writeText(os, text, sizeof(text)))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::outstd(std::ostream &os, int value) {
    Trace trc(TAG, "ObjStreamable::outstd(ostream&,int)", 4);
    std::string text;
    appendNumber(text, value);
    text += ' ';
    if (!writeText(os, text.data(), text.size()))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::outstd(std::ostream &os, double value) {
    Trace trc(TAG, "ObjStreamable::outstd(ostream&,double)", 4);
    char text[MAX_NUMBER_TEXT];
    // The last byte of the buffer is held back for the separator. The general format with 6
    // significant digits writes 1234567.0 as "1.23457e+06".
    auto result =
        std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::general, 6);
    *result.ptr++ = ' ';
    if (!writeText(os, text, static_cast<std::size_t>(result.ptr - text)))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::instdBegin(std::istream &is, ObjType_t &type, ObjVersion &version) {
    Trace trc(TAG, "ObjStreamable::instdBegin(istream&,ObjType_t&,ObjVersion&)", 4);
    if (!skipThrough(is, '<'))
        return QV_STREAM_ERROR();
    // This form drops any extra '<' after the first; the level form expects the number right after
    // its first '<'.
    while (is.peek() == '<')
        is.get();
    int number = 0;
    if (!readNumber(is, number))
        return QV_STREAM_ERROR();
    type = static_cast<ObjType_t>(number);
    if (!expect(is, '>') || !expect(is, '<') || !readNumber(is, number))
        return QV_STREAM_ERROR();
    version = number;
    // The line end after the brace is consumed, so a char field that follows reads its own byte
    // and not the newline.
    if (!expect(is, '>') || !expect(is, '{') || !takeLineEnd(is))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::instdBegin(std::istream &is, ObjType_t &type, int &level,
                                     ObjVersion &version) {
    Trace trc(TAG, "ObjStreamable::instdBegin(istream&,ObjType_t&,int&,ObjVersion&)", 4);
    int number = 0;
    if (!skipThrough(is, '<') || !readNumber(is, number))
        return QV_STREAM_ERROR();
    type = static_cast<ObjType_t>(number);
    if (!expect(is, '>') || !expect(is, '<') || !readNumber(is, level))
        return QV_STREAM_ERROR();
    if (!expect(is, '>') || !expect(is, '<') || !readNumber(is, number))
        return QV_STREAM_ERROR();
    version = number;
    if (!expect(is, '>') || !expect(is, '{') || !takeLineEnd(is))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::instdEnd(std::istream &is) {
    Trace trc(TAG, "ObjStreamable::instdEnd(istream&)", 4);
    // Anything but white space before the brace is a field that the reader left unread.
    if (!expect(is, '}'))
        return QV_STREAM_ERROR();
    // After the brace a "\r", a "\n" or "\r\n" is taken, and no line end at all is accepted too.
    if (is.peek() == '\r')
        is.get();
    if (is.peek() == '\n')
        is.get();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::instd(std::istream &is, char &value) {
    Trace trc(TAG, "ObjStreamable::instd(istream&,char&)", 4);
    // No white space is skipped: the byte right after the previous separator is the value.
    const int ch = is.get();
    if (ch == std::istream::traits_type::eof())
        return QV_STREAM_ERROR();
    value = static_cast<char>(ch);
    // The separator must be white space; without it the call fails although VALUE is already set.
    if (!takeSeparator(is))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::instd(std::istream &is, int &value) {
    Trace trc(TAG, "ObjStreamable::instd(istream&,int&)", 4);
    if (!readNumber(is, value) || !takeSeparator(is))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

StatusCode ObjStreamable::instd(std::istream &is, double &value) {
    Trace trc(TAG, "ObjStreamable::instd(istream&,double&)", 4);
    skipSpace(is);
    char text[MAX_NUMBER_TEXT];
    int length = 0;
    // Collects up to the next white space; a token longer than 64 characters fails.
    for (int ch = is.peek(); ch != std::istream::traits_type::eof() && !isSpace(ch);
         ch = is.peek()) {
        if (length == MAX_NUMBER_TEXT)
            return QV_STREAM_ERROR();
        text[length++] = static_cast<char>(is.get());
    }
    double number = 0;
    const auto result = std::from_chars(text, text + length, number);
    // The whole token must parse, so "1.5x" fails because from_chars stops before the x.
    if (length == 0 || result.ec != std::errc() || result.ptr != text + length)
        return QV_STREAM_ERROR();
    value = number;
    if (!takeSeparator(is))
        return QV_STREAM_ERROR();
    return SC_SUCCESS;
}

// The default form holds the closing text, so writing it ends an object.
ObjStreamableOstream::ObjStreamableOstream() : text_(CLOSING_TEXT) {}

ObjStreamableOstream::ObjStreamableOstream(ObjType_t type, ObjVersion version)
    : text_(openingText(type, nullptr, version)) {}

ObjStreamableOstream::ObjStreamableOstream(ObjType_t type, int level, ObjVersion version)
    : text_(openingText(type, &level, version)) {}

StatusCode ObjStreamableOstream::outstd(std::ostream &os) const {
    // Unlike writeText, only fail() counts as an error here, not end-of-file.
    os.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    if (!os.fail())
        return SC_SUCCESS;
    // The trace is made only on failure and forces a record of the module and line.
    Trace trc(TAG, "ObjStreamableOstream::outstd(ostream&)", 4);
    trc.forceWriteRecord("IO error detected in module %s at line %d", __FILE__, __LINE__);
    StatusCode code(DPA_E_QVE_SYS_ERR);
    code.setAlternateMsg(Message(MSG_SYSTEM_ERROR), 1);
    return code;
}

} // namespace qv
