/*
 * Implements the trace scope. Construction reads the enabled count and, only when it is non-zero,
 * takes the current file through enter, which writes the entry record. Later records and the
 * destructor's end go to that same file under Tracefile::mutex, and end releases the file's use.
 * Record text passes through fillBuffer, which cuts it to 999 bytes or substitutes a fixed notice
 * when formatting fails.
 */
#include "common/Trace.h"

#include "common/Str.h"
#include "common/Tracefile.h"

namespace qv {

// constinit makes both counters zero before any dynamic initialisation, so scopes opened from
// static constructors see tracing off.
constinit std::atomic<unsigned> g_traceEnabledCount{0};
constinit std::atomic<int> all_tracing_off{0};
const char TRCF_ALWAYS_SELECTED_GROUP[5] = "%%%%";

namespace {

constexpr int kRecordTextBytes = 999;
constexpr const char *kNotFormatted = "COULDN'T FORMAT TRACE RECORD CORRECTLY - NOT TRACED";

// At most 999 bytes of TEXT, never part of a character.
void copyRecordText(const Str &text, Str &out) {
    char buffer[kRecordTextBytes + 1];
    const int n = text.copyNValidBytesToBuffer(buffer, kRecordTextBytes);
    // A negative count from the copy is treated as no bytes, so OUT becomes empty.
    buffer[n < 0 ? 0 : n] = '\0';
    out = buffer;
}

} // namespace

void fillBuffer(const char *format, va_list &arguments, Str &out) {
    Str formatted;
    if (format != nullptr && Str::Format(arguments, formatted, format))
        copyRecordText(formatted, out);
    else
        out = kNotFormatted;
}

Trace::Trace(const char *tag, const char *function, trc_level level, const char *format, ...) {
    // Cleared before the early return, so that the destructor of a scope opened with tracing off
    // does nothing.
    file_ = nullptr;
    if (g_traceEnabledCount.load(std::memory_order_relaxed) == 0)
        return;
    va_list args;
    va_start(args, format);
    file_ = enter(tag, function, level, format, &args);
    va_end(args);
    tag_ = tag;
    function_ = function;
    level_ = level;
}

Tracefile *Trace::enter(const char *tag, const char *function, trc_level level, const char *format,
                        va_list *args) {
    Tracefile *file = Tracefile::get_current();
    // The file is returned even when nothing is written, so the scope still ends through end,
    // which releases the use.
    if (file == nullptr || !file->quickTest(tag))
        return file;
    if (all_tracing_off.load(std::memory_order_relaxed) != 0 || !file->TRCFcheck_class(tag, level))
        return file;
    try {
        ScopedMutex guard(Tracefile::mutex);
        // Level 1 entries are marked '>' and all others ')'; end marks the matching exits '<' and
        // '('.
        const char mark = level == 1 ? '>' : ')';
        Str text;
        if (format != nullptr && args != nullptr)
            fillBuffer(format, *args, text);
        file->TRCFtracef(tag, level, mark, Str(function), text);
    } catch (...) {
        // Tracing fails silently, also when memory runs out.
    }
    return file;
}

void Trace::end(Tracefile *file, const char *tag, const char *function, trc_level level) {
    if (file->quickTest(tag) && file->TRCFcheck_class(tag, level)) {
        try {
            ScopedMutex guard(Tracefile::mutex);
            trc_level exitLevel = level;
            char mark = '(';
            // Exit records move to another level bit: level 1 goes to 2 and level 4 goes to 8;
            // other levels keep their own.
            if (level == 1) {
                exitLevel = 2;
                mark = '<';
            } else if (level == 4) {
                exitLevel = 8;
            }
            file->TRCFtracef(tag, exitLevel, mark, Str(function), Str());
        } catch (...) {
            // Tracing fails silently, also when memory runs out.
        }
    }
    // The use is released whether or not the exit record was written.
    Tracefile::free_use(file);
}

bool Trace::isOn() const { return file_ != nullptr && file_->isOn(); }

void Trace::TRCwrite(const char *format, va_list *args, const char *tag) {
    // Selection is tested before the trace lock is taken, so an unselected record costs no
    // locking.
    if (!file_->TRCFcheck_class(tag, level_))
        return;
    ScopedMutex guard(Tracefile::mutex);
    if (format == nullptr)
        return;
    Str text;
    fillBuffer(format, *args, text);
    file_->TRCFtracef(tag, level_, text);
}

void Trace::writeRecord(const char *format, ...) {
    if (!isOn())
        return;
    va_list args;
    va_start(args, format);
    TRCwrite(format, &args, tag_);
    va_end(args);
}

void Trace::forceWriteRecord(const char *format, ...) {
    if (!isOn())
        return;
    va_list args;
    va_start(args, format);
    // The group array itself is passed, because selection compares it by address.
    TRCwrite(format, &args, TRCF_ALWAYS_SELECTED_GROUP);
    va_end(args);
}

void Trace::forceWriteRecordNoInsert(const char *text) {
    if (!isOn())
        return;
    ScopedMutex guard(Tracefile::mutex);
    Str fixed;
    copyRecordText(Str(text ? text : ""), fixed);
    file_->TRCFtracef(TRCF_ALWAYS_SELECTED_GROUP, level_, fixed);
}

void Trace::TRCwriteb(const char *tag, const char *label, const void *address, int length) {
    if (file_ == nullptr || !file_->TRCFcheck_class(tag, level_))
        return;
    ScopedMutex guard(Tracefile::mutex);
    // A negative length is dumped as 0 bytes.
    file_->TRCFbtracef(tag, level_, label, address,
                       length > 0 ? static_cast<unsigned>(length) : 0U);
}

// ---- KTrace ---------------------------------------------------------------------------------

// A text handed over alone is written as it stands, never read as a format.
void KTrace::writeRecord(const char *text) { Trace::writeRecord("%s", text ? text : ""); }

// Each overload forwards its arguments with their declared types, so the variadic writer receives
// them as int or char pointer exactly as declared.
void KTrace::writeRecord(const char *format, const char *a) { Trace::writeRecord(format, a); }

void KTrace::writeRecord(const char *format, int a) { Trace::writeRecord(format, a); }

void KTrace::writeRecord(const char *format, int a, int b) { Trace::writeRecord(format, a, b); }

void KTrace::writeRecord(const char *format, const char *a, int b) {
    Trace::writeRecord(format, a, b);
}

void KTrace::writeRecord(const char *format, int a, const char *b) {
    Trace::writeRecord(format, a, b);
}

void KTrace::writeRecord(const char *format, const char *a, const char *b) {
    Trace::writeRecord(format, a, b);
}

void KTrace::writeBuffer(const unsigned char *bytes, int length) {
    if (isEnabled())
        TRCwriteb("KTRC", "Buffer", bytes, length);
}

} // namespace qv
