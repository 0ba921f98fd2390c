#pragma once
// A self-deleting thread meant to receive process signals and end the process on them.
//
// Signals are not delivered to it here: registering one does nothing and its mainFunction
// returns at once. What remains is processSignal, which a subclass calls to log a signal and
// end the process with the signal's number as exit code.
//
// Ownership and use as for ThreadProcess (Thread.h); processSignal may be called from any
// thread.

#include "common/Str.h"
#include "common/Thread.h"

namespace qv {

class SignalThread : public ThreadProcess {
  public:
    explicit SignalThread(const Str &name) : name_(name) {}
    ~SignalThread() override;

    int mainFunction() override;
    // Logs SIGNAL and ends the process at once with SIGNAL as its exit code.
    [[noreturn]] virtual void processSignal(int signal);

    // Register nothing; 0.
    int addSignal(int signal);
    int deleteSignal(int signal);

    const Str &getName() const { return name_; }

  protected:
    void logSignal(int signal);

  private:
    Str name_;
};

} // namespace qv
