#include "common/Trace.h"

// The trace files themselves are not in place yet: no file is ever switched on, so every
// scope stays inert and the writers below have nothing to write to.

namespace qv {

std::atomic<unsigned> g_traceEnabledCount{0};

Trace::Trace(const char *tag, const char *function, trc_level level, const char *format, ...) {
    file_ = nullptr;
    if (g_traceEnabledCount.load(std::memory_order_relaxed) == 0)
        return;
    va_list args;
    va_start(args, format);
    open(tag, function, level, format, &args);
    va_end(args);
}

void Trace::open(const char *tag, const char *function, trc_level level, const char *, va_list *) {
    tag_ = tag;
    function_ = function;
    level_ = level;
    release_ = false;
}

void Trace::end() {}

void Trace::write(const char *, const char *, va_list *) {}

void Trace::writeRecord(const char *format, ...) {
    if (!file_)
        return;
    va_list args;
    va_start(args, format);
    write(tag_, format, &args);
    va_end(args);
}

void Trace::forceWriteRecord(const char *format, ...) {
    if (!file_)
        return;
    va_list args;
    va_start(args, format);
    write("%%%%", format, &args);
    va_end(args);
}

void Trace::forceWriteRecordNoInsert(const char *) {}

void Trace::TRCwriteb(const char *, const char *, const void *, int) {}

} // namespace qv
