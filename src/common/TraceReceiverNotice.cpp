/*
 * Sends a reset-trace command to a configured receiver over TCP. setEndpoint stores host, port and
 * timeout under a lock; send copies them out and, when a port is set, runs sendResetTrace. All of
 * its socket waits share one deadline across these steps: connect, send the command record, read a
 * one-byte acknowledgement that must be 0, read a fixed-size reply, and answer with a zero byte.
 * Any failure ends the exchange, and the socket closes when the Connection leaves scope.
 */
#include "common/TraceReceiverNotice.h"

#include "common/MutualExclusion.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

struct Endpoint {
    std::string host;
    int port = 0;
    int timeoutMs = TraceReceiverNotice::kDefaultTimeoutMs;
};

MutualExclusion endpointLock;
Endpoint &endpoint() {
    static Endpoint configured;
    return configured;
}

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A past deadline gives 0, which makes poll return at once instead of blocking.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until FD is ready for EVENTS or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, remainingMs(deadline));
        if (rc > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        // An interrupted poll is retried with only the time still left.
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

class Connection {
  public:
    ~Connection() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool connect(const std::string &host, int port, Clock::time_point deadline) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const std::string service = std::to_string(port);
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
            return false;
        bool connected = false;
        // Addresses are tried in resolver order until one connects; all of them share one
        // deadline, so a slow first address leaves less time for the rest.
        for (addrinfo *a = found; a && !connected; a = a->ai_next)
            connected = tryAddress(*a, deadline);
        ::freeaddrinfo(found);
        return connected;
    }

    bool sendAll(const unsigned char *data, std::size_t length, Clock::time_point deadline) {
        while (length > 0) {
            if (!waitFor(fd_, POLLOUT, deadline))
                return false;
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
            const ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            data += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

    bool receiveAll(unsigned char *data, std::size_t length, Clock::time_point deadline) {
        while (length > 0) {
            if (!waitFor(fd_, POLLIN, deadline))
                return false;
            const ssize_t n = ::recv(fd_, data, length, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // A return of 0 means the peer closed before LENGTH bytes arrived.
            if (n <= 0)
                return false;
            data += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    bool tryAddress(const addrinfo &a, Clock::time_point deadline) {
        const int fd =
            ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.ai_protocol);
        if (fd < 0)
            return false;
        if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
            // A non-blocking connect normally answers EINPROGRESS; completion then shows as
            // writability, and SO_ERROR tells whether it succeeded.
            if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, deadline)) {
                ::close(fd);
                return false;
            }
            int error = 0;
            socklen_t size = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                ::close(fd);
                return false;
            }
        }
        // Only a connected socket is kept; otherwise fd_ stays -1 and the destructor closes
        // nothing.
        fd_ = fd;
        return true;
    }

    int fd_ = -1;
};

// Writes VALUE as four bytes, lowest first: 0x01020304 becomes 04 03 02 01.
void putLittleEndian(unsigned char *at, unsigned value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void TraceReceiverNotice::setEndpoint(const std::string &host, int port, int timeoutMs) {
    ScopedMutex guard(endpointLock);
    // A timeout of 0 or less falls back to kDefaultTimeoutMs.
    endpoint() = Endpoint{host, port, timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs};
}

void TraceReceiverNotice::send() {
    Endpoint target;
    {
        ScopedMutex guard(endpointLock);
        // The endpoint is copied out, so the network exchange runs without holding the lock.
        target = endpoint();
    }
    // A port of 0 or less means no receiver is set; nothing is sent, and the exchange's result is
    // dropped.
    if (target.port > 0)
        sendResetTrace(target.host, target.port, target.timeoutMs);
}

bool TraceReceiverNotice::sendResetTrace(const std::string &host, int port, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Connection connection;
    if (!connection.connect(host, port, deadline))
        return false;

    // The command record: receiver name (260 bytes), command, identifier kind, identifier and
    // a text of 12 bytes; all unused bytes are 0.
    unsigned char record[kRecordSize] = {};
    putLittleEndian(record + 260, kResetTraceCommand);
    putLittleEndian(record + 264, 4);
    putLittleEndian(record + 268, 0);
    unsigned char ack = 1;
    if (!connection.sendAll(record, sizeof(record), deadline) ||
        !connection.receiveAll(&ack, 1, deadline) || ack != 0)
        return false;

    unsigned char reply[kReplySize];
    if (!connection.receiveAll(reply, sizeof(reply), deadline))
        return false;
    const unsigned char ok = 0;
    return connection.sendAll(&ok, 1, deadline);
}

} // namespace qv
