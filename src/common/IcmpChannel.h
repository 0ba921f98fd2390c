#pragma once
// The raw ICMP channel over which QvEnvironment::quickPing sends its echo request and reads the
// replies.
//
// The channel in force is a raw IPv4 socket for the ICMP protocol, which only a privileged
// process may open; where it cannot be opened, quickPing answers 0. Tests put a channel of their
// own in its place with setIcmpChannelOpener.
//
// Ownership: the caller of openIcmpChannel owns the channel; destroying it closes it.
// Thread-safety: a channel belongs to one thread; the opener may be replaced while no other
// thread pings.

#include <netinet/in.h>

#include <cstddef>
#include <memory>

namespace qv {

class IcmpChannel {
  public:
    virtual ~IcmpChannel() = default;

    // Sends LENGTH bytes of DATA (an ICMP message) to TO; false on failure.
    virtual bool sendTo(const in_addr &to, const unsigned char *data, std::size_t length) = 0;
    // Waits MILLISECONDS, then answers how many bytes wait to be read: 0 none, -1 failure.
    virtual long waitForData(int milliseconds) = 0;
    // Reads one waiting datagram, its IP header first, without blocking: its length, 0 when
    // none waits, -1 on failure.
    virtual long receive(unsigned char *buffer, std::size_t length) = 0;
};

// Opens a channel; null when none can be opened.
using IcmpChannelOpener = std::unique_ptr<IcmpChannel> (*)();

// Makes OPENER the way channels are opened (null: the raw socket) and returns the one it
// replaces.
IcmpChannelOpener setIcmpChannelOpener(IcmpChannelOpener opener);
// A channel from the opener in force; null when none can be opened.
std::unique_ptr<IcmpChannel> openIcmpChannel();

} // namespace qv
