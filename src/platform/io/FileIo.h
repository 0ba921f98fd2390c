#pragma once
// Whole transfers on descriptors and line reading on C streams.
//
// A single read or write may move fewer bytes than asked, and a signal may interrupt it; the
// transfers here go on until everything has moved, the file ends, or a call fails. A line
// read here loses its line feed and the carriage return before it, so that files written with
// CR LF read as those written with LF alone.
//
// Results are plain: byte counts and errno. Thread-safety: each call works on the descriptor
// or stream it is given; callers serialise the use of one descriptor or stream.

#include <cstddef>
#include <cstdio>
#include <string>

namespace qv::io {

// Writes LENGTH bytes from DATA to FD. The number of bytes written: LENGTH, or fewer when a
// write failed, with errno telling why (ENOSPC when a write took nothing).
std::size_t writeFully(int fd, const void *data, std::size_t length);

// Reads from FD into BUFFER until LENGTH bytes are in it, the file ends or a read fails
// (errno tells why). The number of bytes read.
std::size_t readFully(int fd, void *buffer, std::size_t length);

// Reads the next line of FILE into LINE, without its line feed and a carriage return before
// it. False at the end of the file, when no character was left to read; a last line without a
// line feed is a line.
bool readLine(std::FILE *file, std::string &line);

} // namespace qv::io
