/*
 * Reports memory problems and provides the handler that runs when an allocation fails.
 * AllocationFailed, installed by InstallNewHandler, calls ReportError, which records the error,
 * prints and logs message 517 and asks the installed error handler whether to try again; returning
 * from the new handler makes the allocation retry, throwing ends it. A thread-local flag keeps a
 * failure during the report from reporting again. MemErr, StdMemErr and MemStatus only print.
 */
#include "common/NewDbg.h"

#include "common/QvLog.h"
#include "common/Trace.h"

#include <cstdio>
#include <new>
#include <string>

namespace qv {

namespace {

constexpr unsigned long MSG_MEMORY_PROBLEM = 517;

// Indexed by the Errors value 0 to 5; EF_SILENT has no text here.
constexpr const char *ERROR_TEXTS[] = {
    "EF_OKAY (why was I called?)",
    "EF_ZEROSIZE (zero-sized allocation)",
    "EF_NOTALLOC (failed allocation)",
    "EF_INVALID (deleted invalid pointer)",
    "EF_UNDERFLOW (too much memory deleted)",
    "EF_TOOMANY (too many ptrs deleted)",
};

// Set while this thread reports a failed allocation, so that a failure inside the report
// does not report again.
thread_local bool reporting = false;

} // namespace

std::atomic<long> NewDbg::Count{0};
std::atomic<long> NewDbg::Bytes{0};
std::atomic<NewDbg::Errors> NewDbg::ErrorFlag{NewDbg::EF_OKAY};
std::atomic<NewDbg::ErrorHandler> NewDbg::ErrorFunc{nullptr};
std::atomic<float> NewDbg::lower_threshold{0.0F};
std::atomic<float> NewDbg::upper_threshold{0.0F};

int NewDbg::ReportError(Errors error) {
    ErrorFlag = error;
    if (error != EF_SILENT) {
        std::fprintf(stderr,
                     "5010-517 Tellurine detected a memory problem. Returned report code %d.\n",
                     static_cast<int>(error));
        log(Message(MSG_MEMORY_PROBLEM, {std::to_string(static_cast<int>(error))}), SC_NULL_NC,
            LOG_SEV_ERROR);
    }
    // Read once, so the handler tested is the one called even if another thread installs a new one
    // meanwhile.
    const ErrorHandler handler = ErrorFunc;
    if ((error == EF_NOTALLOC || error == EF_SILENT) && handler)
        return handler(error);
    return 0;
}

void NewDbg::SetMemoryUsageThresholds(const float &lower, const float &upper) {
    lower_threshold = lower;
    upper_threshold = upper;
}

void NewDbg::InstallMemoryUsageLower(ThresholdFunction /*function*/) {}

void NewDbg::InstallMemoryUsageUpper(ThresholdFunction /*function*/) {}

void (*NewDbg::InstallNewHandler())() { return std::set_new_handler(&NewDbg::AllocationFailed); }

void NewDbg::AllocationFailed() {
    // A failure while this thread is already reporting throws at once, without a second report
    // that could recurse.
    if (reporting)
        throw std::bad_alloc();
    int retry = 0;
    reporting = true;
    try {
        retry = ReportError(EF_NOTALLOC);
    } catch (...) {
        retry = 0;
    }
    reporting = false;
    // Returning from a new handler makes operator new try the allocation again.
    if (retry)
        return;
    Trace trc("XNEW", "operator new", 4);
    trc.forceWriteRecordNoInsert("Allocation was requested and system failed recovery!");
    throw std::bad_alloc();
}

int MemErr(NewDbg::Errors error) {
    Trace trc("XNER", "MemErr", 4);
    std::printf("*** MEMORY ALLOCATION/DEALLOCATION ERROR ***\n");
    const int value = static_cast<int>(error);
    // Guards the table index; any other value, EF_SILENT included, is printed as a number.
    if (value >= 0 && value < static_cast<int>(std::size(ERROR_TEXTS))) {
        std::printf("      Error: %s\n", ERROR_TEXTS[value]);
        trc.writeRecord("   Error: %s", ERROR_TEXTS[value]);
    } else {
        std::printf("      Error: <unknown: %d>\n", value);
        trc.writeRecord("<unknown: %d>", value);
    }
    std::fflush(stdout);
    return 0;
}

void StdMemErr() {
    Trace trc("XNER", "StdMemErr", 4);
    std::printf("A C++ new allocation error occured\n");
    std::fflush(stdout);
}

void MemStatus() {
    Trace trc("XNER", "MemStatus", 4);
    std::printf("Memory Allocation Status:   count = %ld, bytes = %ld, error = %d\n",
                NewDbg::GetCount(), NewDbg::GetBytes(), static_cast<int>(NewDbg::GetError()));
    std::fflush(stdout);
}

} // namespace qv
