/*
 * Appends trace and error lines to files of a workspace directory, under switches and group
 * patterns read from that directory's trace.cfg. The shared state (paths, group patterns, a lock
 * and a loaded flag) lives in one function-local static. ensureLoaded reads the configuration from
 * QVBASE once, at program start and again from each scope constructor, while useWorkspace can read
 * it again from another directory at any time. A CTrace scope decides when it is built whether it
 * is enabled, and raises a process-wide depth counter that indents every line. Each write builds
 * its line outside the lock and appends it under the lock.
 */
#include "common/CTrace.h"

#include "common/RecordClock.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace qv {

// Written only by load, which runs under the state lock or at program start; scopes and callers
// read it without the lock.
unsigned long CTrace::traceflags = 0;

namespace {

struct TracerState {
    // Guards the paths and groups and serialises every file append, so lines from different
    // threads do not interleave.
    std::mutex lock;
    // Set once the configuration has been read; read without the lock by every scope.
    std::atomic<bool> loaded{false};
    std::string traceLog;
    std::string errorLog;
    std::string traceCfg;
    // Blank-separated four-character patterns from log-trace-groups lines. It may still hold the
    // line end that fgets keeps, which isTraceGroupEnabled treats as a separator.
    std::string groups;
};

TracerState &state() {
    static TracerState tracer;
    return tracer;
}

// Number of enabled scopes open across all threads. Each scope adds 0 or 1 and later removes the
// same amount, so disabled scopes never shift the indentation.
std::atomic<int> stackDepth{0};

// The configuration keys in the order in which a line is tested; the first found decides.
struct Key {
    const char *name;
    unsigned long bit; // 0: the trace groups
};
constexpr Key kKeys[] = {
    {"enabled", CTrace::kEnabled},
    {"log-errors", CTrace::kLogErrors},
    {"log-comments", CTrace::kLogComments},
    {"log-functions", CTrace::kLogFunctions},
    {"log-variables", CTrace::kLogVariables},
    {"log-buffers", CTrace::kLogBuffers},
    {"log-communications", CTrace::kLogCommunications},
    {"log-trace-groups", 0},
};

// The line holds an '=' and, from it on, one of Y, y, T, t or 1.
bool isTrue(const char *line) {
    const char *equals = std::strchr(line, '=');
    // The search starts at the '=' itself, so the key name never counts: 'enabled=1' and 'enabled
    // = yes' are true, while 'enabled=no' is false.
    return equals != nullptr && std::strpbrk(equals, "YyTt1") != nullptr;
}

// Reads the configuration of the workspace DIRECTORY (empty: none) into the state.
void load(TracerState &s, const std::string &directory) {
    // Flags and groups are cleared first, so a reload through useWorkspace rebuilds the switches
    // instead of adding to them.
    s.groups.clear();
    CTrace::traceflags = 0;
    if (directory.empty()) {
        s.traceLog.clear();
        s.errorLog.clear();
        s.traceCfg.clear();
        return;
    }
    // A slash is appended only when missing, so '/ws' and '/ws/' both give '/ws/trace.log'.
    const std::string dir = directory.back() == '/' ? directory : directory + "/";
    s.traceLog = dir + "trace.log";
    s.errorLog = dir + "error.log";
    s.traceCfg = dir + "trace.cfg";

    // Without a trace.cfg every switch stays off, but the log paths stay set, so writeError still
    // reaches error.log.
    std::FILE *cfg = std::fopen(s.traceCfg.c_str(), "re");
    if (cfg == nullptr)
        return;
    char line[256];
    while (std::fgets(line, sizeof(line), cfg) != nullptr) {
        // Leading blanks and tabs are skipped so that an indented '#' still marks a comment.
        const char *text = line + std::strspn(line, " \t");
        if (*text == '#')
            continue;
        for (const Key &key : kKeys) {
            if (std::strstr(text, key.name) == nullptr)
                continue;
            if (key.bit != 0) {
                if (isTrue(text))
                    CTrace::traceflags |= key.bit;
            } else if (const char *equals = std::strchr(text, '=')) {
                if (!s.groups.empty())
                    s.groups += ' ';
                // Takes everything after the '=', line end included: 'log-trace-groups=XTH? XCVR'
                // adds 'XTH? XCVR' and its newline to the groups.
                s.groups += equals + 1;
            }
            break;
        }
    }
    std::fclose(cfg);
}

void ensureLoaded() {
    TracerState &s = state();
    // Double-checked: once the flag is seen, later calls skip the lock, and the second test under
    // the lock stops two first callers from both loading.
    if (s.loaded.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded.load(std::memory_order_relaxed)) {
        const char *base = std::getenv("QVBASE");
        load(s, base ? base : "");
        // The release store pairs with the acquire load above, so a thread that sees loaded also
        // sees the paths and flags.
        s.loaded.store(true, std::memory_order_release);
    }
}

// The configuration is read when the program starts, before other threads run.
const bool loadedAtStart = (ensureLoaded(), true);

std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut to 511 characters; an encoding error yields an empty
    // string.
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer);
}

std::string linePrefix(const char *tag) {
    RecordTime t;
    RecordClock::localNow(t);
    std::string prefix = formatted("%02d/%02d/%04d %02d:%02d:%02d %s", t.month, t.day, t.year,
                                   t.hour, t.minute, t.second, tag ? tag : "");
    // With three enabled scopes open, three blanks follow the tag before the text.
    const int depth = stackDepth.load();
    // The depth is clamped to 0..kMaxIndent, so deep nesting never indents past 20 blanks.
    prefix.append(static_cast<std::size_t>(depth < 0 ? 0 : std::min(depth, CTrace::kMaxIndent)),
                  ' ');
    return prefix;
}

void appendToFile(const std::string &path, const std::string &text) {
    if (path.empty())
        return;
    // The file is opened in append mode for each text and closed again, so every write is handed
    // to the system before the call returns.
    std::FILE *file = std::fopen(path.c_str(), "ae");
    if (file == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace

CTrace::CTrace(const char *tag, const char *function) : function_(function), tag_(tag) {
    (void)loadedAtStart;
    // Covers scopes opened during static initialisation, before loadedAtStart has run.
    ensureLoaded();
    // Decided once for the scope's life, so a later useWorkspace changes neither this scope's
    // enabled state nor the depth it added.
    enabled_ = (traceflags & kEnabled) != 0 && isTraceGroupEnabled() ? 1 : 0;
    stackDepth.fetch_add(enabled_);
    if (enabled_ && (traceflags & kLogFunctions))
        write(false, (std::string("> ") + (function_ ? function_ : "")).c_str());
}

CTrace::~CTrace() {
    // traceflags is tested again here, so the exit line is skipped when the switch was turned off
    // after entry, while the depth is still undone.
    if (enabled_ && (traceflags & kLogFunctions))
        write(false, (std::string("< ") + (function_ ? function_ : "")).c_str());
    stackDepth.fetch_sub(enabled_);
}

bool CTrace::isTraceGroupEnabled() const {
    // Tags shorter than four characters never match, since each pattern compares exactly four
    // characters.
    if (tag_ == nullptr || std::strlen(tag_) < 4)
        return false;
    TracerState &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const std::string &groups = s.groups;
    std::size_t at = 0;
    while (at < groups.size()) {
        while (at < groups.size() && (groups[at] == ' ' || groups[at] == '\n'))
            ++at;
        // A trailing fragment shorter than four characters ends the search.
        if (at + 4 > groups.size())
            break;
        bool match = true;
        for (std::size_t k = 0; k < 4 && match; ++k)
            match = groups[at + k] == '?' || groups[at + k] == tag_[k];
        if (match)
            return true;
        // On a mismatch, skips the rest of this pattern up to the next blank or line end.
        while (at < groups.size() && groups[at] != ' ' && groups[at] != '\n')
            ++at;
    }
    return false;
}

void CTrace::write(bool toErrorLog, const char *text) const {
    TracerState &s = state();
    // The line is built before locking, so reading the clock and formatting do not hold up other
    // threads.
    const std::string line = linePrefix(tag_) + text + "\n";
    std::lock_guard<std::mutex> guard(s.lock);
    appendToFile(toErrorLog ? s.errorLog : s.traceLog, line);
}

void CTrace::writeComment(const char *text) { write(false, text ? text : ""); }

void CTrace::writeValue(const char *name, const char *value) {
    write(false, (std::string(name ? name : "") + " " + (value ? value : "")).c_str());
}

void CTrace::writeValue(const char *name, long value, INTEGER_FORMAT format) {
    std::string text;
    // In hexadecimal, a negative value that fits an int is cut to 32 bits. So -1 gives 'name
    // 0xffffffff', not the full width of unsigned long, while a long below INT_MIN prints its full
    // unsigned long form.
    if (format == DECIMAL)
        text = formatted("%s %ld", name ? name : "", value);
    else if (value < 0 && value >= INT_MIN)
        text = formatted("%s 0x%lx", name ? name : "",
                         static_cast<unsigned long>(static_cast<unsigned>(value)));
    else
        text = formatted("%s 0x%lx", name ? name : "", static_cast<unsigned long>(value));
    write(false, text.c_str());
}

void CTrace::writeValue(const char *name, unsigned long value, INTEGER_FORMAT format) {
    write(false,
          formatted(format == DECIMAL ? "%s %lu" : "%s 0x%lx", name ? name : "", value).c_str());
}

void CTrace::writeValue(const char *name, int value, INTEGER_FORMAT format) {
    // Widening to long keeps the sign, so the 32-bit hexadecimal rule of the long overload applies
    // here and for short.
    writeValue(name, static_cast<long>(value), format);
}

void CTrace::writeValue(const char *name, short value, INTEGER_FORMAT format) {
    writeValue(name, static_cast<long>(value), format);
}

void CTrace::writeValue(const char *name, unsigned int value, INTEGER_FORMAT format) {
    writeValue(name, static_cast<unsigned long>(value), format);
}

void CTrace::writeValue(const char *name, unsigned short value, INTEGER_FORMAT format) {
    writeValue(name, static_cast<unsigned long>(value), format);
}

void CTrace::writeError(const char *text) {
    if (text == nullptr || *text == '\0')
        return;
    write(true, text);
    if (enabled_ && (traceflags & kLogErrors))
        write(false, text);
}

void CTrace::writeBuffer(const char *label, const char *buffer, unsigned long length) {
    // The whole dump is built first and appended in one step, so lines from other threads cannot
    // land inside it.
    std::string dump = linePrefix(tag_) + (label ? label : "") + "\n";
    dump += "-----Hex dump---------------------------------------------------------------\n";
    if (buffer == nullptr) {
        dump += "<zero-length buffer>\n";
    } else {
        // Rows go on until one reaches past the end, so a length that is a multiple of 16
        // ends with a row that shows only its offset.
        for (unsigned long row = 0;; row += 16) {
            // Each row holds an eight-digit hex offset, sixteen byte columns (blank past the end)
            // and the printable bytes. With length 20, rows 0 and 16 are written, the second
            // holding four bytes; then 16 + 16 > 20 ends the loop.
            dump += formatted("%08lx  ", row);
            for (unsigned long i = row; i < row + 16; ++i)
                dump += i < length ? formatted("%02x ", static_cast<unsigned char>(buffer[i]))
                                   : std::string("   ");
            dump += "   ";
            for (unsigned long i = row; i < row + 16 && i < length; ++i) {
                const char c = buffer[i];
                // Bytes from blank to 'z' show as themselves. '{' to '~', control bytes and, where
                // char is signed, bytes of 0x80 and up show as '.'.
                dump += c >= ' ' && c <= 'z' ? c : '.';
            }
            dump += "\n";
            if (row + 16 > length)
                break;
        }
        dump += "----------------------------------------------------------------------------\n";
    }
    TracerState &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    appendToFile(s.traceLog, dump);
}

void CTrace::setTraceLog(const char *path) {
    // Loads first, so the start-up load cannot later replace the path set here.
    ensureLoaded();
    TracerState &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.traceLog = path ? path : "";
}

void CTrace::useWorkspace(const char *directory) {
    TracerState &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    load(s, directory ? directory : "");
    // Marking the state loaded stops a later first ensureLoaded from replacing this workspace with
    // the one from QVBASE.
    s.loaded.store(true, std::memory_order_release);
}

} // namespace qv
