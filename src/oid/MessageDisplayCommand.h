#pragma once
// The message-display command: a program outside the system, "qvdmsg", that shows a catalogue
// message to the person at the console. The OID dictionary runs it when it cannot be built,
// which can be before any logger of the program exists.
//
// The program is found through PATH and run without a shell, with the message number and the
// insert words as its arguments; its standard input is /dev/null, its standard output and
// error are those of the process, and it inherits no other descriptor. Its result is not used.
//
// Thread-safety: may be called from any thread; it waits for the program to end.

#include <string>
#include <vector>

namespace qv {

class MessageDisplayCommand {
  public:
    // The name by which the program is looked up in PATH.
    static constexpr const char *PROGRAM = "qvdmsg";

    // Runs PROGRAM with NUMBER and WORDS as its arguments and waits for it. False when it could
    // not be started.
    static bool run(unsigned long number, const std::vector<std::string> &words = {});
};

} // namespace qv
