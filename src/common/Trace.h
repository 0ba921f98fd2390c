#pragma once
// Function-scope trace records.
//
// A `Trace` is opened as the first statement of a traced function with the four-character
// component tag of its source file, the function's name and a level (1 or 4). It writes an
// entry record when it opens and an exit record when it ends, to the trace file that was current
// when it opened (Tracefile::get_current), when tracing is on there and the tag and level are
// selected; in between the function writes free-text records and hex dumps through it. With
// tracing off everywhere a scope costs one read of `g_traceEnabledCount` and one store; ending
// it costs a pointer test.
//
// A scope opened while tracing was off stays silent for its whole life. A live scope holds one
// use of its trace file, so that the file outlives it even when its owner closes it meanwhile;
// the use is released when the scope ends, whatever was written.
//
// Tracing never reports a failure to the traced function: an absent or switched-off file, an
// unselected tag or level and a record that cannot be formatted all end silently.
//
// The function name and tag must outlive the scope (string literals). A scope belongs to the
// thread that opened it. Record writing is serialised by the trace lock (Tracefile::mutex).

#include <atomic>
#include <cstdarg>

namespace qv {

class Str;
class Tracefile;

// Trace level bit mask. Scopes open at level 1 or 4; -1 selects every level.
using trc_level = int;

// The number of trace files whose tracing is on; while it is 0 no scope looks for a file.
extern std::atomic<unsigned> g_traceEnabledCount;

// Set to 1 when the service reports itself stopped: no entry record is written afterwards
// (exit and free-text records still are).
extern std::atomic<int> all_tracing_off;

// The tag of forced records. A record written under this very array (compared by address) passes
// every selection test.
extern const char TRCF_ALWAYS_SELECTED_GROUP[5];

// Formats FORMAT with ARGUMENTS into OUT, cut to at most 999 bytes at a character boundary; a
// format that cannot be applied gives a fixed text saying so. ARGUMENTS is left where the
// formatting stopped.
void fillBuffer(const char *format, va_list &arguments, Str &out);

class Trace {
  public:
    Trace(const char *tag, const char *function, trc_level level) {
        traceConstructor(tag, function, level);
    }
    // As above; the entry record also carries the arguments formatted by FORMAT (printf-style).
    // A null FORMAT gives a plain entry record.
    Trace(const char *tag, const char *function, trc_level level, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    ~Trace() {
        if (file_) [[unlikely]]
            end(file_, tag_, function_, level_);
    }
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

    void traceConstructor(const char *tag, const char *function, trc_level level) {
        file_ = nullptr;
        if (g_traceEnabledCount.load(std::memory_order_relaxed) != 0) [[unlikely]] {
            file_ = enter(tag, function, level, nullptr, nullptr);
            tag_ = tag;
            function_ = function;
            level_ = level;
        }
    }

    // A free-text record under the scope's tag and level.
    void writeRecord(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // A free-text record that bypasses the selection (written whenever the file is on), under
    // the tag "%%%%".
    void forceWriteRecord(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // As forceWriteRecord with a fixed text that is not formatted (at most 999 bytes of it).
    void forceWriteRecordNoInsert(const char *text);
    // A labelled hex dump of LENGTH bytes at ADDRESS under TAG and the scope's level.
    void TRCwriteb(const char *tag, const char *label, const void *address, int length);

    // The scope writes to a file (it opened while tracing was on and found one).
    bool isLive() const { return file_ != nullptr; }
    // The scope writes to a file that is on now.
    bool isOn() const;

  private:
    // Takes a use of the current trace file and writes the entry record; the file, or null.
    static Tracefile *enter(const char *tag, const char *function, trc_level level,
                            const char *format, va_list *args);
    // Writes the exit record and releases the use, whether or not the record was written.
    static void end(Tracefile *file, const char *tag, const char *function, trc_level level);
    void TRCwrite(const char *format, va_list *args, const char *tag);

    // The file of a live scope, which holds one use of it; null for an inert scope. The other
    // fields are set, and read, only for a live scope, and the scope's operations take them by
    // value, so that with tracing off a scope comes down to one test of the enabled count.
    Tracefile *file_;
    const char *tag_;
    const char *function_;
    trc_level level_;
};

// A level-4 scope under the tag "KTRC", used by the receiver command socket.
class KTrace : public Trace {
  public:
    explicit KTrace(const char *function) : Trace("KTRC", function, 4) {}

    void writeRecord(const char *text);
    void writeRecord(const char *format, const char *a);
    void writeRecord(const char *format, int a);
    void writeRecord(const char *format, int a, int b);
    void writeRecord(const char *format, const char *a, int b);
    void writeRecord(const char *format, int a, const char *b);
    void writeRecord(const char *format, const char *a, const char *b);
    // A hex dump labelled "Buffer" when the scope's file is on.
    void writeBuffer(const unsigned char *bytes, int length);
    // The scope writes to a file that is on.
    bool isEnabled() const { return isOn(); }

    // These belong to an older tracer and do nothing.
    static void init(const char *, int, unsigned long) {}
    static void unInit() {}
    static void reInit() {}
    static void checkTraceFile() {}
    void writeTime() {}
};

} // namespace qv
