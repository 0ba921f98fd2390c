#pragma once
// The primitives through which stored objects read and write the small items of their text
// form: single characters, byte blocks, delimited texts, integers and floating-point numbers.
//
// Each primitive performs one stream operation and turns a stream failure into a status code:
// success, or the system error of handle_e_as_io_error naming the source position of the check
// that failed. The stream's state is left as it is, so every later primitive on a failed stream
// fails too. Nothing is buffered or remembered between calls; the two int pointers are handed
// through from the persistence call of the stored object and are not used here.
//
// The integer and floating-point forms act only in the text mode (AS_TEXT_FORM); in any other
// mode they do nothing and succeed. For the formatted reads and writes the end of the stream is
// a failure too, so a number that ends the stream is refused.
//
// They live with the foundation because its stored-object frames and the object identifiers
// write through them, below the attribute model that uses them most.
//
// Thread-safety: none needed; a stream is used by one thread at a time.

#include "common/StatusCode.h"

#include <iosfwd>

namespace qv {

// The mode of a persisted-form operation; the text form is the one in use.
using AS_io_t = int;
inline constexpr AS_io_t AS_TEXT_FORM = 0;

// Reads characters until one is not a blank, a line feed or a comma, and gives it in C.
StatusCode AS_skip_whitespace(std::istream &is, AS_io_t mode, int *p1, int *p2, char &c);
// Reads one character, white space included.
StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *p1, int *p2, char &c);
// Puts C back into the stream (text mode only); always succeeds.
StatusCode AS_putback(std::istream &is, AS_io_t mode, int *p1, int *p2, const char &c);
// Reads exactly SIZE bytes.
StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *p1, int *p2, int size, void *buffer);
// Reads at most SIZE - 1 characters up to DELIMITER, which stays in the stream, and ends the
// text with a zero byte.
StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *p1, int *p2, char *buffer, int size,
                      char delimiter);
// A decimal integer; leading white space is skipped.
StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *p1, int *p2, int &value);
// A floating-point number; leading white space is skipped.
StatusCode AS_read_in(std::istream &is, AS_io_t mode, int *p1, int *p2, float &value);

StatusCode AS_write_out(std::ostream &os, AS_io_t mode, int *p1, int *p2, char c);
// Writes exactly SIZE bytes.
StatusCode AS_write_out(std::ostream &os, AS_io_t mode, int *p1, int *p2, int size,
                        const void *buffer);
StatusCode AS_write_out(std::ostream &os, AS_io_t mode, int *p1, int *p2, int value);
// Written as a double with the stream's current formatting.
StatusCode AS_write_out(std::ostream &os, AS_io_t mode, int *p1, int *p2, float value);

// A copy of DPA_E_QVE_SYS_ERR carrying message 83 with FILE and LINE as inserts.
StatusCode handle_e_as_io_error(const char *file, int line);
// A copy of DPA_E_ISO_SER_UNC_SER_ERR carrying message 864 with FILE and LINE as inserts.
StatusCode handle_e_as_unc_error(const char *file, int line);

} // namespace qv
