#pragma once
// Function-scope trace records.
//
// A `Trace` is opened as the first statement of a traced function with the four-character
// component tag of its source file, the function's name and a level (1 or 4). It writes an
// entry record when it opens and an exit record when it ends, to the current trace file, when
// tracing is on there and the tag and level are selected. With tracing off everywhere a scope
// costs one read of `Tracefile::enabled_count` and one store; ending it costs a pointer test.
//
// The function name and tag must outlive the scope (string literals). A scope belongs to the
// thread that opened it.

#include <atomic>
#include <cstdarg>

namespace qv {

// Trace level bit mask. Scopes open at level 1 or 4; -1 selects every level.
using trc_level = int;

class Tracefile;

// The number of trace files whose tracing is on; while it is 0 no scope looks for a file.
extern std::atomic<unsigned> g_traceEnabledCount;

class Trace {
  public:
    Trace(const char *tag, const char *function, trc_level level) {
        traceConstructor(tag, function, level);
    }
    // As above; the entry record also carries the arguments formatted by FORMAT (printf-style).
    Trace(const char *tag, const char *function, trc_level level, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    ~Trace() {
        if (file_)
            end();
    }
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

    void traceConstructor(const char *tag, const char *function, trc_level level) {
        file_ = nullptr;
        if (g_traceEnabledCount.load(std::memory_order_relaxed) == 0)
            return;
        open(tag, function, level, nullptr, nullptr);
    }

    // A free-text record under the scope's tag and level.
    void writeRecord(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // A free-text record that bypasses the selection (written whenever the file is on).
    void forceWriteRecord(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // As forceWriteRecord with a fixed text that is not formatted.
    void forceWriteRecordNoInsert(const char *text);
    // A labelled hex dump of LENGTH bytes at ADDRESS under TAG and the scope's level.
    void TRCwriteb(const char *tag, const char *label, const void *address, int length);

    bool isLive() const { return file_ != nullptr; }

  private:
    void open(const char *tag, const char *function, trc_level level, const char *format,
              va_list *args);
    void end();
    void write(const char *tag, const char *format, va_list *args);

    Tracefile *file_ = nullptr;
    trc_level level_ = 0;
    const char *function_ = nullptr;
    bool release_ = false;
    const char *tag_ = nullptr;
};

} // namespace qv
