/*
 * Supplies the ICMP channel used for pinging. By default this is a raw IPv4 ICMP socket wrapped in
 * RawIcmpSocket, opened through a replaceable opener function held in an atomic. openIcmpChannel
 * calls the opener in force, and setIcmpChannelOpener swaps it and returns the previous one so a
 * test can put it back.
 */
#include "common/IcmpChannel.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace qv {

namespace {

class RawIcmpSocket final : public IcmpChannel {
  public:
    explicit RawIcmpSocket(int descriptor) : descriptor_(descriptor) {}
    ~RawIcmpSocket() override {
        shutdown(descriptor_, SHUT_RDWR);
        close(descriptor_);
    }
    RawIcmpSocket(const RawIcmpSocket &) = delete;
    RawIcmpSocket &operator=(const RawIcmpSocket &) = delete;

    bool sendTo(const in_addr &to, const unsigned char *data, std::size_t length) override {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr = to;
        const ssize_t sent = sendto(descriptor_, data, length, MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr *>(&target), sizeof(target));
        return sent == static_cast<ssize_t>(length);
    }

    // Sleeps the whole interval rather than polling, then asks FIONREAD how many bytes are queued;
    // a reply that arrives early is still seen only after the full wait.
    long waitForData(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        int waiting = 0;
        if (ioctl(descriptor_, FIONREAD, &waiting) != 0)
            return -1;
        return waiting;
    }

    long receive(unsigned char *buffer, std::size_t length) override {
        const ssize_t got = recv(descriptor_, buffer, length, MSG_DONTWAIT);
        if (got >= 0)
            return static_cast<long>(got);
        // With MSG_DONTWAIT an empty queue shows up as EAGAIN or EWOULDBLOCK, which is reported as
        // 0 rather than as a failure.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }

  private:
    int descriptor_;
};

std::unique_ptr<IcmpChannel> openRawIcmpSocket() {
    const int descriptor = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (descriptor < 0)
        return nullptr;
    return std::make_unique<RawIcmpSocket>(descriptor);
}

constinit std::atomic<IcmpChannelOpener> opener{&openRawIcmpSocket};

} // namespace

IcmpChannelOpener setIcmpChannelOpener(IcmpChannelOpener replacement) {
    // A null replacement puts back the raw-socket opener, so the stored pointer is never null and
    // openIcmpChannel calls it unchecked.
    return opener.exchange(replacement != nullptr ? replacement : &openRawIcmpSocket);
}

std::unique_ptr<IcmpChannel> openIcmpChannel() { return opener.load()(); }

} // namespace qv
