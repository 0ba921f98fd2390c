/*
 * Each primitive does one get, put, read, write or formatted extraction or insertion, then tests
 * the stream with failed() or, for the number forms, failedOrEnded(), and on failure returns
 * QV_AS_IO_ERROR(). The macro captures __FILE__ and __LINE__ at the failing check, so the reported
 * position lies in this file, not in the stored object's code that called it. Only the putback and
 * number forms look at the mode. handle_e_as_io_error and handle_e_as_unc_error each write a trace
 * record of the position and return a status code with an alternate message carrying that position
 * as inserts.
 */
#include "common/AsIo.h"

#include "common/Trace.h"

#include <istream>
#include <ostream>
#include <string>

namespace qv {

namespace {

constexpr unsigned long MSG_SYSTEM_ERROR = 83;
constexpr unsigned long MSG_SERVER_ERROR = 864;

// Expands at each check, so every failing branch reports its own position in this file.
#define QV_AS_IO_ERROR() handle_e_as_io_error(__FILE__, __LINE__)

// The failure or loss state.
bool failed(const std::ios &stream) { return stream.fail(); }

// Used by the formatted forms: reading an int from a stream holding exactly "42" sets eofbit while
// extracting, so the call fails even though the value became 42.
bool failedOrEnded(const std::ios &stream) { return stream.fail() || stream.eof(); }

} // namespace

StatusCode handle_e_as_io_error(const char *file, int line) {
    Trace trc("XAAS", "handle_e_as_io_error()", 1);
    // A null FILE becomes an empty text here and in the message inserts below.
    trc.forceWriteRecord("IO error detected in module %s at line %d", file ? file : "", line);
    StatusCode code(DPA_E_QVE_SYS_ERR);
    code.setAlternateMsg(Message(MSG_SYSTEM_ERROR, {file ? file : "", std::to_string(line)}), 1);
    return code;
}

StatusCode handle_e_as_unc_error(const char *file, int line) {
    Trace trc("XAAS", "handle_e_as_unc_error()", 1);
    trc.forceWriteRecord("Unclassified error detected in module %s at line %d", file ? file : "",
                         line);
    StatusCode code(DPA_E_ISO_SER_UNC_SER_ERR);
    code.setAlternateMsg(Message(MSG_SERVER_ERROR, {file ? file : "", std::to_string(line)}), 1);
    return code;
}

StatusCode AS_skip_whitespace(std::istream &is, AS_io_t, int *, int *, char &c) {
    for (;;) {
        // get() skips nothing itself; the loop skips blanks, line feeds and commas, and a stream
        // holding only these ends in failbit and an I/O error.
        is.get(c);
        if (failed(is))
            return QV_AS_IO_ERROR();
        if (c != ' ' && c != '\n' && c != ',')
            return SC_SUCCESS;
    }
}

StatusCode AS_read_in(std::istream &is, AS_io_t, int *, int *, char &c) {
    is.get(c);
    return failed(is) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_putback(std::istream &is, AS_io_t mode, int *, int *, const char &c) {
    // In any other mode nothing is put back, yet success is returned.
    if (mode == AS_TEXT_FORM)
        is.putback(c);
    return SC_SUCCESS;
}

StatusCode AS_read_in(std::istream &is, AS_io_t, int *, int *, int size, void *buffer) {
    // A size of zero or less reads nothing and only reports the stream's existing state.
    if (size > 0)
        is.read(static_cast<char *>(buffer), size);
    return failed(is) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_read_in(std::istream &is, AS_io_t, int *, int *, char *buffer, int size,
                      char delimiter) {
    // With no buffer or no room, nothing is read and BUFFER is left untouched.
    if (buffer == nullptr || size <= 0)
        return failed(is) ? QV_AS_IO_ERROR() : SC_SUCCESS;
    // Character by character, so that an empty text before the delimiter is an empty text and
    // not a failed read.
    int n = 0;
    // Stops one short of SIZE to leave room for the zero byte: with SIZE 4 and "abcdef;" left, the
    // text is "abc" and 'd' is next.
    while (n < size - 1) {
        const int next = is.peek();
        // peek() at the end sets eofbit but not failbit, so running out of input gives success
        // with the text read so far.
        if (next == std::char_traits<char>::eof() || static_cast<char>(next) == delimiter)
            break;
        buffer[n++] = static_cast<char>(is.get());
    }
    buffer[n] = '\0';
    return failed(is) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *, int *, int &value) {
    // In other modes VALUE is left as the caller had it.
    if (mode != AS_TEXT_FORM)
        return SC_SUCCESS;
    is >> value;
    return failedOrEnded(is) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *, int *, float &value) {
    if (mode != AS_TEXT_FORM)
        return SC_SUCCESS;
    is >> value;
    return failedOrEnded(is) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_write_out(std::ostream &os, AS_io_t, int *, int *, char c) {
    os.put(c);
    return failed(os) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_write_out(std::ostream &os, AS_io_t, int *, int *, int size, const void *buffer) {
    if (size > 0)
        os.write(static_cast<const char *>(buffer), size);
    return failed(os) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_write_out(std::ostream &os, AS_io_t mode, int *, int *, int value) {
    if (mode != AS_TEXT_FORM)
        return SC_SUCCESS;
    os << value;
    return failedOrEnded(os) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

StatusCode AS_write_out(std::ostream &os, AS_io_t mode, int *, int *, float value) {
    if (mode != AS_TEXT_FORM)
        return SC_SUCCESS;
    // Widened to double, so the stream's double formatting decides the digits.
    os << static_cast<double>(value);
    return failedOrEnded(os) ? QV_AS_IO_ERROR() : SC_SUCCESS;
}

} // namespace qv
