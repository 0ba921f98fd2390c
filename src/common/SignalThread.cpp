/*
 * Offers processSignal, which traces a signal and ends the process; the signal registration calls
 * and the thread body do nothing.
 */
#include "common/SignalThread.h"

#include "common/Trace.h"

#include <unistd.h>

#include <cstdio>

namespace qv {

SignalThread::~SignalThread() = default;

int SignalThread::mainFunction() { return -1; }

int SignalThread::addSignal(int) { return 0; }

int SignalThread::deleteSignal(int) { return 0; }

void SignalThread::logSignal(int signal) {
    Trace trc("XXXX", "SignalThread::logSignal(int)", 4);
    trc.writeRecord("Signal %d received by %s", signal, name_.ptr());
}

void SignalThread::processSignal(int signal) {
    logSignal(signal);
    // All stdio streams are flushed by hand because _exit skips the normal exit-time flushing.
    std::fflush(nullptr);
    _exit(signal);
}

} // namespace qv
