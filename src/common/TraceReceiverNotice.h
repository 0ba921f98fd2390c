#pragma once
// The notice that tells the host receivers to take up new trace settings.
//
// When a trace file is switched on or off, the receiver service on the server's host is sent
// the reset-trace command over its command socket: one 284-byte command record (an empty
// receiver name, command 11, identifier kind 4, identifier 0), answered by an acknowledgement
// byte and a 32-byte reply, which is acknowledged in turn. Every step has a time-out, so that a
// service that is down or does not answer delays the switch by at most the time-out. The result
// is not examined: tracing is switched whatever the receivers do.
//
// The service's address comes from the server's settings, which set it with setEndpoint; until
// then no notice is sent.
//
// Thread-safety: all operations may be called from any thread.

#include <string>

namespace qv {

class TraceReceiverNotice {
  public:
    static constexpr int kDefaultTimeoutMs = 2000;
    static constexpr int kResetTraceCommand = 11;
    static constexpr int kRecordSize = 284;
    static constexpr int kReplySize = 32;

    // The command socket of the receiver service; a port of 0 sends no notice.
    static void setEndpoint(const std::string &host, int port, int timeoutMs = kDefaultTimeoutMs);
    // Sends the reset-trace command to the configured service, silently.
    static void send();
    // One exchange with the service at HOST:PORT; true when the reply arrived.
    static bool sendResetTrace(const std::string &host, int port, int timeoutMs);
};

} // namespace qv
