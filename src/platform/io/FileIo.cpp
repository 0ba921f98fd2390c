/*
 * Loops over read and write until the requested bytes have moved, and strips line endings from
 * lines read through stdio.
 */
#include "platform/io/FileIo.h"

#include <unistd.h>

#include <cerrno>

namespace qv::io {

std::size_t writeFully(int fd, const void *data, std::size_t length) {
    const char *from = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, from + done, length - done);
        // An interrupted call is retried rather than counted as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing would otherwise leave errno unset.
            if (n == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t readFully(int fd, void *buffer, std::size_t length) {
    char *into = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, into + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool readLine(std::FILE *file, std::string &line) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (c == EOF && line.empty())
        return false;
    // Example: "abc\r\n" yields "abc"; a lone carriage return elsewhere in the line is kept.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace qv::io
