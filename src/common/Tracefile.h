#pragma once
// One trace output file and everything that decides what goes into it.
//
// A `Tracefile` holds the on switch, the selection table of component groups and levels, the
// size limit with its wrap rule and a companion dump file. Trace scopes (common/Trace.h) hand
// it records; it stamps each line with the time and the record's tag, splits long records,
// wraps or closes the file when it is full, and writes. Opening a path that already exists
// first renames the old file to the same name + ".BAK".
//
// The trace file format (every line ends with CR LF):
//   prefix     hour+128, minute+128, second+128, hundredths+128 (one byte each, local time),
//              the 4-byte tag, a blank
//   records    prefix, mark ('>' ')' on entry, '<' '(' on exit), function name, [" " text],
//              " [" thread id in lower-case hex "]"; free text: prefix, text, " [" tid "]"
//   events     prefix with tag "TRC ", then "Trace date.  Year=...", "Tracing Enabled",
//              "Trace level(s) selection.  ...", "Tracing Disabled", ...
//   wrap point "****...Trace File Wrap Point...****" without prefix, where the newest data ends
//
// The current trace file. Files register themselves on a process-wide stack when they are
// opened; the newest one is current for every thread, and when the stack is empty the process
// default (setProcessDefault) is used. A scope that gets a file takes one use of it and
// releases it when it ends.
//
// Ownership: a trace file lives on the heap. Its creator owns it and ends it with `destroy`
// (or holds it in a TracefilePtr), never with delete: destroy closes the file and takes it off
// the stack and the default at once, and the object itself goes away when the last scope that
// still uses it ends. A file that is being destroyed is never handed out again.
//
// Thread-safety: any thread may use any operation. Records, switching and selection changes are
// serialised by the trace lock `Tracefile::mutex` (re-entrant); the quick tests that scopes
// make (on flag, class flags, selection) read without it, so a stale read only adds or drops a
// record.

#include "common/MutualExclusion.h"
#include "common/Str.h"
#include "common/Trace.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// One selection entry: a group of up to four characters ('?' matches any character) and the
// levels it selects (-1: all).
struct name_level_typ {
    Str name;
    trc_level level = 0;
};

// The settings of a trace configuration file (trace.cfg): a text of tokens separated by runs of
// blanks, '=' signs, line feeds and carriage returns, of which only the first 1999 bytes count.
// The keys traceon, wrap and default are on when their value begins with '1'; path takes one
// token; size a decimal number (anything else counts as 0); groupmap a group and, when the next
// token is a number, its levels (else all levels). Other tokens are passed over; a key at the
// end of the text is ignored; the last value of a key wins; at most 20 groups are taken.
struct TraceConfiguration {
    static constexpr std::size_t kBytesRead = 1999;
    static constexpr long kDefaultSize = 32767;

    bool traceOn = false;
    std::string path;
    long size = kDefaultSize;
    bool wrap = false;
    bool makeDefault = false;
    std::vector<std::pair<std::string, trc_level>> groups;

    static TraceConfiguration parse(const std::string &text);
};

// The broken-down local time of the file layer.
struct strc_time {
    unsigned char hour = 0;
    unsigned char minute = 0;
    unsigned char second = 0;
    unsigned char hundredths = 0;
    unsigned char day = 0;
    unsigned char month = 0; // 1 to 12
    unsigned short year = 0; // with century
    short dst = 0;
    unsigned char weekday = 0; // 0 Sunday to 6
};

// The file layer of trace files. Descriptors are opened close-on-exec.
int STRCopen(const char *name, int flags);
void STRCclose(int fd);
// Writes LENGTH bytes; *WRITTEN is the count written (-1 on error); returns the error number.
int STRCwrite(int fd, const char *data, unsigned length, long *written);
// Moves the file position; returns the new position or -1.
long STRCchg_fptr(int fd, long offset, int whence);
int STRCdelete(const char *name);
int STRCmove(const char *from, const char *to);
// The current local time (RecordClock); all fields 0 when it cannot be read.
void STRCdate_time(strc_time *t);
// When NAME exists, replaces NAME.BAK by it; then creates NAME anew. *FD is -1 on failure.
void open_file(const char *name, int *fd);

class Tracefile {
  public:
    static constexpr int kMaxSelections = 50;
    static constexpr int kMaxConfigGroups = 20;
    static constexpr int kMaxStackDepth = 30;
    static constexpr long kMinimumSize = 32768;
    static constexpr long kNoLimit = 2147483647;

    // Opens the trace file at PATH and the dump file at DUMPPATH (an empty path opens nothing)
    // with the size limit (-1: none; at least 32768) and the wrap flag, registers the file as
    // the newest current trace file, makes it the process default when MAKEDEFAULT is non-zero
    // and selects everything. Tracing stays off until TRCFenable_trace.
    Tracefile(const Str &path, long size, unsigned wrap, const Str &dumpPath, unsigned makeDefault);
    // Reads CONFIGFILE (the key-value trace.cfg: traceon, path, size, wrap, default, groupmap)
    // and opens DIRECTORY/TRACENAME and DIRECTORY/DUMPNAME, where the directory is the "path"
    // key, else DIRECTORY, else ".". Without a readable file: 8 MB, wrap, default, everything
    // selected, tracing off.
    Tracefile(const Str &configFile, const Str &traceName, const Str &dumpName,
              const Str &directory);
    Tracefile(const Tracefile &) = delete;
    Tracefile &operator=(const Tracefile &) = delete;

    // Closes FILE (writing "Tracing Disabled" when it was on and the wrap point when it has
    // wrapped), takes it off the stack and the process default, and deletes it once no scope
    // uses it any more. Null is accepted.
    static void destroy(Tracefile *file);
    struct Destroyer {
        void operator()(Tracefile *file) const { destroy(file); }
    };

    // Switches tracing on (a file that is not open stays off) and tells the host receivers.
    void TRCFenable_trace();
    // Switches tracing off, writing "Tracing Disabled" unless QUIET, and tells the receivers.
    void TRCFdisable_trace(unsigned char quiet);
    // Adds, changes or (LEVELS 0) removes the selection entry of GROUP (upper-cased).
    void TRCFset_trace(const Str &group, trc_level levels);
    // Removes every selection entry.
    void TRCFclear_trace();
    // Re-reads the "traceon" key of CONFIGFILE and switches tracing on or off by it.
    void checkConfig(const char *configFile);
    // Whether a record of TAG at LEVEL is selected.
    bool TRCFcheck_class(const char *tag, trc_level level) const;

    // Record writers for trace scopes; the caller holds the trace lock.
    void TRCFtracef(const char *tag, trc_level level, char mark, const Str &function,
                    const Str &text);
    void TRCFtracef(const char *tag, trc_level level, const Str &text);
    void TRCFbtracef(const char *tag, trc_level level, const char *label, const void *address,
                     unsigned length);
    // A hex dump to the dump file.
    void TRCFdump_mem(const char *label, const void *address, unsigned length);
    // Writes the list of open functions (nothing in this system adds to it).
    void TRCFtrace_nesting();

    // The quick test of scopes: tracing is on and some entry could match tags beginning with
    // the first character of TAG.
    bool quickTest(const char *tag) const {
        return on_.load(std::memory_order_relaxed) &&
               classFlags_[static_cast<unsigned char>(tag[0])].load(std::memory_order_relaxed);
    }
    bool isOn() const { return on_.load(std::memory_order_relaxed); }
    bool isOpen() const { return traceFd_ >= 0; }
    long sizeLimit() const { return sizeLimit_; }
    bool wraps() const { return wrap_; }
    const Str &tracePath() const { return tracePath_; }
    const Str &dumpPath() const { return dumpPath_; }
    const Str &directory() const { return directory_; }
    // The selection entries in use, in order.
    unsigned selectionCount() const { return count_.load(std::memory_order_relaxed); }
    name_level_typ selection(unsigned index) const;
    // The number of live scopes that use this file.
    int useCount() const;

    // The newest file on the stack, else the process default, else null; takes one use of the
    // file it gives.
    static Tracefile *get_current();
    // Releases one use taken by get_current.
    static void free_use(Tracefile *file);
    // Makes FILE the process default (null: none).
    static void setProcessDefault(Tracefile *file);

    // The trace lock.
    static MutualExclusion mutex;

    // The file names of a configured trace file.
    static const char TRACECFG[];
    static const char TRACELOG[];
    static const char DUMPLOG[];

  private:
    // A selection entry as the lock-free readers see it: the four group bytes packed.
    struct Entry {
        std::atomic<std::uint32_t> group{0};
        std::atomic<trc_level> level{0};
    };

    ~Tracefile();

    void TRCFinit_trace(const Str &path, long size, unsigned wrap, const Str &dumpPath,
                        unsigned makeDefault);
    void TRCFterm_trace();
    // Takes the file off the current-file stack (wherever it stands) and the default.
    void leaveCurrentFiles();
    void rebuildClassFlags();
    void sendReceiverNotice();
    // Sets LINE to the 9-byte prefix for TAG, writing a date record first on a new day.
    void TRCFtimestamp(std::string &line, const char *tag);
    // Writes one event line of the file ("TRC " tag) whatever the switch.
    void writeEvent(const std::string &text);
    void writeSelectionLine(const char *what, const Str &group, trc_level levels);
    // Ends LINE with the thread identifier and writes it, splitting a long record.
    void writeRecordLines(std::string &line, std::size_t headerLength, const Str &text);
    void finishAndPut(std::string &line);
    void TRCFput_tline(const std::string &line);
    void TRCFput_dline(const std::string &line);
    bool TRCFwrap_trace(const std::string &line);
    bool writeAll(const std::string &line);
    void closeTrace();
    // Hands each line of a dump to PUT; PREFIX starts every line.
    template <typename Put>
    void TRCFbld_block_dump(const std::string &prefix, const char *label, const void *address,
                            unsigned length, Put put);

    std::atomic<bool> on_{false};
    Entry entries_[kMaxSelections];
    std::atomic<unsigned> count_{0};
    bool wrap_ = false;
    long wrapCount_ = 0;
    long sizeLimit_ = kMinimumSize;
    long position_ = 0;
    long wrapStart_ = 0;
    Str tracePath_;
    int traceFd_ = -1;
    Str dumpPath_;
    int dumpFd_ = -1;
    Str directory_;
    unsigned char lastDay_ = 0;
    unsigned char lastMonth_ = 0;
    int lastYear_ = 0;
    std::atomic<unsigned char> classFlags_[256] = {};

    // Lifetime: guarded by the lock of the current-file stack.
    int uses_ = 0;
    bool retired_ = false;
};

using TracefilePtr = std::unique_ptr<Tracefile, Tracefile::Destroyer>;

} // namespace qv
