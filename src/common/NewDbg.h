#pragma once
// Memory diagnostics: what the server records and reports when memory runs out.
//
// Allocation throws std::bad_alloc when memory is exhausted; there is no allocation that
// answers null, and callers do not test for it. `NewDbg::InstallNewHandler` puts the
// server's handler in place of the standard library's new handler: on a failed allocation it
// reports EF_NOTALLOC through `NewDbg::ReportError` (message 517 on standard error and in the
// log), lets an installed error handler ask for another attempt, and otherwise writes the
// forced trace record and throws std::bad_alloc, which the thread and request boundaries
// catch. Reporting allocates; a failure while reporting throws at once without reporting
// again.
//
// The counters are not kept (they stay 0). The memory-usage thresholds are stored for the
// server's settings and not compared with the memory in use; the threshold functions are
// accepted and not kept.
//
// `MemErr`, `StdMemErr` and `MemStatus` print diagnostics on standard output.
//
// Thread-safety: the error flag and the handlers are atomics, set and read from any thread;
// the last thread to report sets the flag.

#include <atomic>

namespace qv {

class Trace;

class NewDbg {
  public:
    enum Errors : int {
        EF_OKAY = 0,
        EF_ZEROSIZE = 1,
        EF_NOTALLOC = 2,
        EF_INVALID = 3,
        EF_UNDERFLOW = 4,
        EF_TOOMANY = 5,
        // Passed to the handler without a message.
        EF_SILENT = 6,
    };
    using ErrorHandler = int (*)(Errors);
    using ThresholdFunction = void (*)();

    static long GetCount() { return Count; }
    static long GetBytes() { return Bytes; }
    static Errors GetError() { return ErrorFlag; }
    static void ClearError() { ErrorFlag = EF_OKAY; }
    static void InstallHandler(ErrorHandler handler) { ErrorFunc = handler; }

    // Records the error; unless it is EF_SILENT writes message 517 with its number to
    // standard error and logs it. For EF_NOTALLOC and EF_SILENT the installed handler's
    // answer (non-zero: try the allocation again), else 0.
    static int ReportError(Errors error);

    static void SetMemoryUsageThresholds(const float &lower, const float &upper);
    static void InstallMemoryUsageLower(ThresholdFunction function);
    static void InstallMemoryUsageUpper(ThresholdFunction function);
    static float GetLowerThreshold() { return lower_threshold; }
    static float GetUpperThreshold() { return upper_threshold; }

    static void StartMemoryTracking() {}
    static void ChkDataSeg(const char * /*where*/, Trace & /*trace*/) {}

    // Makes the allocation-failure handler described above the process's new handler and
    // returns the one it replaces.
    static void (*InstallNewHandler())();
    // The handler itself: reports, then returns (another attempt) or throws std::bad_alloc.
    static void AllocationFailed();

    static std::atomic<long> Count;
    static std::atomic<long> Bytes;
    static std::atomic<Errors> ErrorFlag;
    static std::atomic<ErrorHandler> ErrorFunc;
    static std::atomic<float> lower_threshold;
    static std::atomic<float> upper_threshold;
};

// Prints "*** MEMORY ALLOCATION/DEALLOCATION ERROR ***" and the error's text; returns 0 (no
// new attempt), so it can be installed as the error handler.
int MemErr(NewDbg::Errors error);
// Prints "A C++ new allocation error occured".
void StdMemErr();
// Prints the counters and the error flag on one line.
void MemStatus();

} // namespace qv
