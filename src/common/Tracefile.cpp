/*
 * Trace files are kept here: thin POSIX wrappers form the file layer, trace.cfg text becomes a
 * TraceConfiguration, and a process-wide stack with use counts decides which Tracefile is current.
 * A record from a scope goes through TRCFtracef, then TRCFtimestamp (which builds the prefix and
 * writes a date line on a new day), then writeRecordLines (which splits long text), then
 * finishAndPut (which adds the thread id), then TRCFput_tline (which enforces the size limit by
 * wrapping or closing), and finally writeAll. The stack, the default file and every use count are
 * guarded by `current.lock`, while per-file output state is guarded by Tracefile::mutex. A file is
 * registered by TRCFinit_trace in its constructor and leaves through destroy: it is retired, then
 * TRCFterm_trace runs, then its use is released.
 */
#include "common/Tracefile.h"

#include "common/RecordClock.h"
#include "common/TraceReceiverNotice.h"
#include "platform/io/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

constinit MutualExclusion Tracefile::mutex;
const char Tracefile::TRACECFG[] = "trace.cfg";
const char Tracefile::TRACELOG[] = "trace.log";
const char Tracefile::DUMPLOG[] = "dump.log";

namespace {

constexpr const char *kCrLf = "\r\n";
// Four time bytes, four tag bytes and one blank, exactly as makePrefix builds them; record header
// lengths are measured after this.
constexpr std::size_t kPrefixLength = 9;
// A record shorter than this (prefix, header and text) is written as one line.
constexpr std::size_t kLongRecord = 110;
// Segments of a long record up to this length are written as one line.
constexpr std::size_t kShortSegment = 100;
// Lines of a long segment are filled while they stay below this length.
constexpr std::size_t kFillLimit = 101;
// This limit is used only when the configuration file cannot be read; limitFromSize leaves it
// unchanged because it lies between kMinimumSize and kNoLimit.
constexpr long kUnconfiguredSize = 8388608;
constexpr const char *kWrapPointLine =
    "**************************** Trace File Wrap Point ****************************";

// The process-wide stack of open trace files and the process default; the newest file on the
// stack is current for every thread.
struct CurrentFiles {
    MutualExclusion lock;
    // Entries 0 to depth-1 are non-null and the newest is at depth-1; a file opened when the stack
    // is full is not pushed.
    Tracefile *stack[Tracefile::kMaxStackDepth] = {};
    int depth = 0;
    Tracefile *defaultFile = nullptr;
};
// constinit forces constant initialisation, so the stack is usable before any dynamic initialiser
// runs.
constinit CurrentFiles current;

std::string formatText(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Output is capped at 255 characters. vsnprintf returns the full would-be length, so n is clamped;
// a 300-character result keeps its first 255. An encoding error gives an empty string.
std::string formatText(const char *format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof(buffer)
                                   ? static_cast<std::size_t>(n)
                                   : sizeof(buffer) - 1);
}

std::string hex8(const void *address) {
    // Only the low 32 bits of the address are printed, as eight upper-case hex digits, so the
    // upper half of a 64-bit address is dropped.
    return formatText("%08lX",
                      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)) &
                          0xFFFFFFFFUL);
}

// The 9-byte prefix: four time bytes with their top bit set, the tag (blank-padded to four
// characters) and a blank.
std::string makePrefix(const strc_time &t, const char *tag) {
    std::string prefix;
    // Adding 128 sets the top bit of each time field, all of which stay below 128; 14:05 becomes
    // bytes 142 and 133.
    prefix += static_cast<char>(t.hour + 128);
    prefix += static_cast<char>(t.minute + 128);
    prefix += static_cast<char>(t.second + 128);
    prefix += static_cast<char>(t.hundredths + 128);
    // A null tag gives four blanks; after the first NUL every remaining position is a blank, so
    // "AB" becomes "AB  ".
    bool ended = tag == nullptr;
    for (int i = 0; i < 4; ++i) {
        if (!ended && tag[i] == '\0')
            ended = true;
        prefix += ended ? ' ' : tag[i];
    }
    prefix += ' ';
    return prefix;
}

// The first character goes in the low byte, missing characters stay zero and extra ones are
// dropped; "AB" packs to 0x4241.
std::uint32_t packGroup(const std::string &group) {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < 4 && i < group.size(); ++i)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(group[i])) << (8 * i);
    return packed;
}

// Stops at the first zero byte, which makes it the inverse of packGroup for groups without NULs.
std::string unpackGroup(std::uint32_t packed) {
    std::string group;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((packed >> (8 * i)) & 0xFF);
        if (c == '\0')
            break;
        group += c;
    }
    return group;
}

// Only ASCII letters change; null gives an empty string.
std::string upperAscii(const char *text) {
    std::string out(text ? text : "");
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Splits TEXT at runs of SEPARATORS; no token is empty.
std::vector<std::string> splitRuns(const std::string &text, const char *separators) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        // Leading separators are skipped, so "a==b\n" with " =\n\r" gives "a" and "b". When no
        // separator follows, substr takes the rest and `at` becomes npos, which ends the loop.
        at = text.find_first_not_of(separators, at);
        if (at == std::string::npos)
            break;
        const std::size_t end = text.find_first_of(separators, at);
        tokens.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end;
    }
    return tokens;
}

// The first bytes of a trace configuration file; false when it cannot be read.
bool readConfigText(const char *path, std::string &text) {
    if (path == nullptr || *path == '\0')
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The buffer is sized to kBytesRead and then shrunk to what was read, so only the first 1999
    // bytes of a longer file count. An empty file still returns true, with empty text.
    text.assign(TraceConfiguration::kBytesRead, '\0');
    const std::size_t used = io::readFully(fd, text.data(), TraceConfiguration::kBytesRead);
    ::close(fd);
    text.resize(used);
    return true;
}

// The tokens of a configuration text: its first bytes split at runs of blanks, '=' signs, line
// feeds and carriage returns.
std::vector<std::string> configTokens(const std::string &text) {
    // The cut also applies to text handed to parse from elsewhere.
    return splitRuns(text.substr(0, TraceConfiguration::kBytesRead), " =\n\r");
}

// A decimal number making up the whole token.
bool readNumber(const std::string &token, long &value) {
    if (token.empty())
        return false;
    // errno is cleared so that ERANGE can only come from this call. "12k" and "" are rejected,
    // while strtoll accepts a sign, so "-1" is read.
    errno = 0;
    char *end = nullptr;
    const long long n = std::strtoll(token.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE)
        return false;
    value = n > LONG_MAX ? LONG_MAX : (n < LONG_MIN ? LONG_MIN : static_cast<long>(n));
    return true;
}

long limitFromSize(long size) {
    // -1 and values above kNoLimit mean no limit, and small values are raised: the default 32767
    // and an unreadable 0 both become 32768.
    if (size == -1 || size > Tracefile::kNoLimit)
        return Tracefile::kNoLimit;
    return size < Tracefile::kMinimumSize ? Tracefile::kMinimumSize : size;
}

// Gives " [" + lower-case hex thread id + "]" + CR LF, ending every record line.
std::string threadSuffix() { return formatText(" [%lx]", RecordClock::threadId()) + kCrLf; }

} // namespace

TraceConfiguration TraceConfiguration::parse(const std::string &text) {
    TraceConfiguration config;
    const std::vector<std::string> tokens = configTokens(text);
    const std::size_t n = tokens.size();
    // The bound i+1<n ignores a key that is the last token, and each ++i consumes the value token.
    // Tokens are never empty, so [0] exists; "traceon=10" counts as on.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::string &key = tokens[i];
        if (key == "traceon") {
            config.traceOn = tokens[++i][0] == '1';
        } else if (key == "path") {
            config.path = tokens[++i];
        } else if (key == "size") {
            long size = 0;
            config.size = readNumber(tokens[++i], size) ? size : 0;
        } else if (key == "wrap") {
            config.wrap = tokens[++i][0] == '1';
        } else if (key == "default") {
            config.makeDefault = tokens[++i][0] == '1';
        } else if (key == "groupmap") {
            const std::string group = tokens[++i];
            // The level is taken only when it is a number; otherwise every level is selected
            // and the token is read as the next key.
            long level = -1;
            // A level of -1 converts to all bits of trc_level; a non-numeric next token is left to
            // be read as a key.
            if (i + 1 < n && readNumber(tokens[i + 1], level))
                ++i;
            else
                level = -1;
            // Groups past the twentieth are dropped, but their tokens are still consumed.
            if (config.groups.size() < static_cast<std::size_t>(Tracefile::kMaxConfigGroups))
                config.groups.emplace_back(group, static_cast<trc_level>(level));
        }
    }
    return config;
}

// ---- File layer -----------------------------------------------------------------------------

int STRCopen(const char *name, int flags) {
    // Mode 0644 applies only when the file is created. Any failure is reported as -1.
    const int fd = ::open(name, flags | O_CLOEXEC, 0644);
    return fd < 0 ? -1 : fd;
}

void STRCclose(int fd) {
    if (fd >= 0)
        ::close(fd);
}

int STRCwrite(int fd, const char *data, unsigned length, long *written) {
    // On a short write, *written is the partial count, or -1 when nothing was written; errno is
    // captured before any later call can change it.
    const std::size_t done = io::writeFully(fd, data, length);
    if (done < length) {
        const int error = errno;
        *written = done > 0 ? static_cast<long>(done) : -1;
        return error;
    }
    *written = static_cast<long>(done);
    return 0;
}

long STRCchg_fptr(int fd, long offset, int whence) {
    return static_cast<long>(::lseek(fd, offset, whence));
}

// Both return 0 on success, else errno.
int STRCdelete(const char *name) { return ::unlink(name) == 0 ? 0 : errno; }

int STRCmove(const char *from, const char *to) { return ::rename(from, to) == 0 ? 0 : errno; }

void STRCdate_time(strc_time *t) {
    *t = strc_time{};
    RecordTime local;
    if (!RecordClock::localNow(local))
        return;
    t->hour = static_cast<unsigned char>(local.hour);
    t->minute = static_cast<unsigned char>(local.minute);
    t->second = static_cast<unsigned char>(local.second);
    // Milliseconds become hundredths by truncation; 987 ms gives 98.
    t->hundredths = static_cast<unsigned char>(local.millisecond / 10);
    t->day = static_cast<unsigned char>(local.day);
    t->month = static_cast<unsigned char>(local.month);
    t->year = static_cast<unsigned short>(local.year);
    // Day of the week by Sakamoto's rule (0 Sunday).
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the previous year. Worked example, 1 Jan 2024:
    // y=2023, 2023+505-20+5+0+1=2514, and 2514 % 7 = 1, Monday.
    int y = local.year - (local.month < 3 ? 1 : 0);
    t->weekday = static_cast<unsigned char>(
        (y + y / 4 - y / 100 + y / 400 + offsets[(local.month - 1) % 12] + local.day) % 7);
}

void open_file(const char *name, int *fd) {
    *fd = -1;
    if (name == nullptr || *name == '\0')
        return;
    struct stat info {};
    // Any older .BAK is deleted first, and delete and rename errors are ignored. Because the open
    // below truncates, old contents survive only when the rename succeeded.
    if (::stat(name, &info) == 0) {
        const std::string backup = std::string(name) + ".BAK";
        STRCdelete(backup.c_str());
        STRCmove(name, backup.c_str());
    }
    *fd = STRCopen(name, O_WRONLY | O_CREAT | O_TRUNC);
}

// ---- Creation and destruction ---------------------------------------------------------------

Tracefile::Tracefile(const Str &path, long size, unsigned wrap, const Str &dumpPath,
                     unsigned makeDefault) {
    TRCFinit_trace(path, size, wrap, dumpPath, makeDefault);
    TRCFset_trace(Str("????"), -1);
}

Tracefile::Tracefile(const Str &configFile, const Str &traceName, const Str &dumpName,
                     const Str &directory) {
    std::string text;
    const bool readable = readConfigText(configFile.ptr(), text);
    const TraceConfiguration config =
        readable ? TraceConfiguration::parse(text) : TraceConfiguration();

    // The "path" key wins over DIRECTORY; with neither, traceName "trace.log" opens "./trace.log".
    std::string dir = !config.path.empty() ? config.path : std::string(directory.ptr());
    if (dir.empty())
        dir.push_back('.');
    const Str tracePath =
        traceName.numBytes() > 0 ? Str((dir + "/" + traceName.ptr()).c_str()) : Str();
    const Str dump = dumpName.numBytes() > 0 ? Str((dir + "/" + dumpName.ptr()).c_str()) : Str();

    // A readable but empty file instead takes TraceConfiguration's defaults: limit 32768, no wrap,
    // not default, nothing selected.
    if (!readable) {
        TRCFinit_trace(tracePath, kUnconfiguredSize, 1, dump, 1);
        TRCFset_trace(Str("????"), -1);
        return;
    }
    TRCFinit_trace(tracePath, config.size, config.wrap ? 1 : 0, dump, config.makeDefault ? 1 : 0);
    // Groups apply in file order through TRCFset_trace, so they are upper-cased and a level of 0
    // removes an entry.
    for (const auto &[group, level] : config.groups)
        TRCFset_trace(Str(group.c_str()), level);
    if (config.traceOn)
        TRCFenable_trace();
}

Tracefile::~Tracefile() = default;

void Tracefile::destroy(Tracefile *file) {
    if (file == nullptr)
        return;
    // From here on the file is never handed out; the use taken here keeps it alive while it is
    // closed, and the last use released deletes it.
    {
        // Retiring and unstacking happen under the same lock as get_current, so no scope can pick
        // the file up afterwards. The extra use stops a concurrent free_use from deleting it
        // during TRCFterm_trace.
        ScopedMutex guard(current.lock);
        file->retired_ = true;
        ++file->uses_;
        file->leaveCurrentFiles();
    }
    file->TRCFterm_trace();
    free_use(file);
}

void Tracefile::leaveCurrentFiles() {
    ScopedMutex guard(current.lock);
    // Only the first occurrence is removed, and later entries shift down so that the newest stays
    // on top.
    for (int i = 0; i < current.depth; ++i) {
        if (current.stack[i] != this)
            continue;
        for (int j = i + 1; j < current.depth; ++j)
            current.stack[j - 1] = current.stack[j];
        current.stack[--current.depth] = nullptr;
        break;
    }
    if (current.defaultFile == this)
        current.defaultFile = nullptr;
}

void Tracefile::TRCFinit_trace(const Str &path, long size, unsigned wrap, const Str &dumpPath,
                               unsigned makeDefault) {
    // The dump file opens even when the trace path is empty. A file with no trace path keeps
    // traceFd_ at -1, so enable and set do nothing on it.
    if (dumpPath.numBytes() > 0) {
        open_file(dumpPath.ptr(), &dumpFd_);
        dumpPath_ = dumpPath;
    }
    wrap_ = wrap != 0;
    sizeLimit_ = limitFromSize(size);
    if (path.numBytes() > 0) {
        open_file(path.ptr(), &traceFd_);
        tracePath_ = path;
        const std::string text = path.ptr();
        const std::size_t slash = text.rfind('/');
        // This is the part before the last '/': "./trace.log" gives ".", and a path without a
        // slash is kept whole.
        directory_ = slash == std::string::npos ? text.c_str() : text.substr(0, slash).c_str();
    }
    ScopedMutex guard(current.lock);
    if (current.depth < kMaxStackDepth)
        current.stack[current.depth++] = this;
    // A file that found the stack full can still become the default here.
    if (makeDefault)
        current.defaultFile = this;
}

void Tracefile::TRCFterm_trace() {
    {
        // The dump file is closed first. TRCFdisable_trace then takes the lock itself and sends
        // the notice after releasing it, so the notice's time-outs do not hold up other writers.
        ScopedMutex guard(mutex);
        STRCclose(dumpFd_);
        dumpFd_ = -1;
    }
    TRCFdisable_trace(false);
    {
        ScopedMutex guard(mutex);
        // Older lines follow the newest data after a wrap, so the marker shows where the latest
        // output ends; it passes the size check like any line.
        if (traceFd_ >= 0 && wrapCount_ > 0)
            TRCFput_tline(std::string(kWrapPointLine) + kCrLf);
        closeTrace();
    }
    // The file leaves the stack wherever it stands in it, and stops being the default.
    leaveCurrentFiles();
}

// ---- Current trace file ---------------------------------------------------------------------

Tracefile *Tracefile::get_current() {
    ScopedMutex guard(current.lock);
    // A non-empty stack wins over the default. The use is taken under the same lock that destroy
    // uses to retire files.
    Tracefile *file = current.depth > 0 ? current.stack[current.depth - 1] : current.defaultFile;
    if (file != nullptr)
        ++file->uses_;
    return file;
}

void Tracefile::free_use(Tracefile *file) {
    if (file == nullptr)
        return;
    bool last = false;
    {
        ScopedMutex guard(current.lock);
        // The decrement never goes below zero. Deletion needs both retirement and zero uses, and
        // it happens after the lock is released.
        if (file->uses_ > 0)
            --file->uses_;
        last = file->retired_ && file->uses_ == 0;
    }
    if (last)
        delete file;
}

int Tracefile::useCount() const {
    ScopedMutex guard(current.lock);
    return uses_;
}

void Tracefile::setProcessDefault(Tracefile *file) {
    ScopedMutex guard(current.lock);
    // Refusing a retired file keeps destroy's removal from being undone.
    if (file != nullptr && file->retired_)
        return;
    current.defaultFile = file;
}

// ---- Switching and selection ----------------------------------------------------------------

void Tracefile::TRCFenable_trace() {
    {
        ScopedMutex guard(mutex);
        // Enabling twice writes nothing and sends no notice a second time.
        if (on_.load() || traceFd_ < 0)
            return;
        on_.store(true);
        // Each increment is matched by exactly one decrement, through the exchange in
        // TRCFdisable_trace or closeTrace.
        g_traceEnabledCount.fetch_add(1);
        writeEvent("Tracing Enabled");
        const unsigned n = count_.load();
        // The table is listed at enable time, so the file records what is selected.
        for (unsigned i = 0; i < n; ++i)
            writeSelectionLine("Trace level(s) selection.",
                               Str(unpackGroup(entries_[i].group.load()).c_str()),
                               entries_[i].level.load());
    }
    sendReceiverNotice();
}

void Tracefile::TRCFdisable_trace(unsigned char quiet) {
    {
        ScopedMutex guard(mutex);
        if (!on_.load() || traceFd_ < 0)
            return;
        if (!quiet)
            writeEvent("Tracing Disabled");
        // Writing may have closed the file, which switches it off.
        if (on_.exchange(false))
            g_traceEnabledCount.fetch_sub(1);
    }
    sendReceiverNotice();
}

void Tracefile::TRCFset_trace(const Str &group, trc_level levels) {
    ScopedMutex guard(mutex);
    if (traceFd_ < 0)
        return;
    // Groups compare upper-cased, so "db" and "DB" name the same entry.
    const std::string upper = upperAscii(group.ptr());
    const unsigned n = count_.load();
    int found = -1;
    for (unsigned i = 0; i < n && found < 0; ++i)
        if (unpackGroup(entries_[i].group.load()) == upper)
            found = static_cast<int>(i);

    // There are five cases: found with nonzero levels replaces the levels, found with 0 removes
    // the entry keeping order, not found with 0 does nothing, a full table logs the failure even
    // when tracing is off, and anything else appends.
    if (found >= 0 && levels != 0) {
        entries_[found].level.store(levels);
    } else if (found >= 0) {
        for (unsigned i = static_cast<unsigned>(found) + 1; i < n; ++i) {
            entries_[i - 1].group.store(entries_[i].group.load());
            entries_[i - 1].level.store(entries_[i].level.load());
        }
        count_.store(n - 1);
    } else if (levels == 0) {
        // Nothing to remove.
    } else if (n >= static_cast<unsigned>(kMaxSelections)) {
        writeSelectionLine("Trace selection failed, table full.", Str(upper.c_str()), levels);
        return;
    } else {
        entries_[n].group.store(packGroup(upper));
        entries_[n].level.store(levels);
        count_.store(n + 1);
    }
    // Class flags follow every change so that quickTest sees the new table.
    rebuildClassFlags();
    if (on_.load())
        writeSelectionLine("Trace level(s) selection.", Str(upper.c_str()), levels);
}

void Tracefile::TRCFclear_trace() {
    ScopedMutex guard(mutex);
    if (traceFd_ < 0)
        return;
    count_.store(0);
    if (on_.load())
        writeEvent("All trace level entries have been cleared.");
}

// An unreadable file switches tracing off. Unlike parse, where the last value wins, the first
// "traceon" found decides.
void Tracefile::checkConfig(const char *configFile) {
    std::string text;
    bool on = false;
    if (readConfigText(configFile, text)) {
        const std::vector<std::string> tokens = configTokens(text);
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i] == "traceon") {
                on = tokens[i + 1][0] == '1';
                break;
            }
        }
    }
    if (on)
        TRCFenable_trace();
    else
        TRCFdisable_trace(false);
}

bool Tracefile::TRCFcheck_class(const char *tag, trc_level level) const {
    // This compares pointers, so only that exact constant is always selected.
    if (tag == TRCF_ALWAYS_SELECTED_GROUP)
        return true;
    if (tag == nullptr)
        return false;
    const unsigned n = count_.load(std::memory_order_relaxed);
    for (unsigned i = 0; i < n && i < static_cast<unsigned>(kMaxSelections); ++i) {
        // The levels are a bit mask: an entry with no bit in common with LEVEL is skipped, and -1
        // shares every bit.
        if ((entries_[i].level.load(std::memory_order_relaxed) & level) == 0)
            continue;
        const std::uint32_t group = entries_[i].group.load(std::memory_order_relaxed);
        bool match = true;
        bool tagEnded = false;
        for (int k = 0; k < 4 && match; ++k) {
            const char g = static_cast<char>((group >> (8 * k)) & 0xFF);
            const char t = tagEnded ? '\0' : tag[k];
            tagEnded = tagEnded || t == '\0';
            match = g == '?' || g == t;
        }
        if (match)
            return true;
    }
    return false;
}

name_level_typ Tracefile::selection(unsigned index) const {
    name_level_typ entry;
    // An index out of range gives an empty name and level 0.
    if (index < count_.load() && index < static_cast<unsigned>(kMaxSelections)) {
        entry.name = unpackGroup(entries_[index].group.load()).c_str();
        entry.level = entries_[index].level.load();
    }
    return entry;
}

void Tracefile::rebuildClassFlags() {
    bool all = false;
    bool flags[256] = {};
    const unsigned n = count_.load();
    // Only first characters are flagged and levels are ignored, so this is a coarse filter; any
    // entry starting with '?' flags all 256.
    for (unsigned i = 0; i < n && !all; ++i) {
        const auto first = static_cast<unsigned char>(entries_[i].group.load() & 0xFF);
        if (first == '?')
            all = true;
        else
            flags[first] = true;
    }
    for (int c = 0; c < 256; ++c)
        classFlags_[c].store(all || flags[c]);
}

void Tracefile::sendReceiverNotice() { TraceReceiverNotice::send(); }

// ---- Records --------------------------------------------------------------------------------

void Tracefile::TRCFtimestamp(std::string &line, const char *tag) {
    strc_time t;
    STRCdate_time(&t);
    // The last date starts at zero, so the first record of a file is preceded by a date line. That
    // line carries the record's own tag.
    if (t.day != lastDay_ || t.month != lastMonth_ || t.year != lastYear_) {
        std::string date = makePrefix(t, tag);
        date += formatText("Trace date.  Year=%.4u  Month=%.2u  Day=%.2u", unsigned{t.year},
                           unsigned{t.month}, unsigned{t.day});
        date += kCrLf;
        TRCFput_tline(date);
        lastDay_ = t.day;
        lastMonth_ = t.month;
        lastYear_ = t.year;
    }
    line = makePrefix(t, tag);
}

void Tracefile::writeEvent(const std::string &text) {
    // The on switch is not checked here; the callers hold the trace lock.
    if (traceFd_ < 0)
        return;
    std::string line;
    TRCFtimestamp(line, "TRC ");
    line += text;
    line += kCrLf;
    TRCFput_tline(line);
}

void Tracefile::writeSelectionLine(const char *what, const Str &group, trc_level levels) {
    // %4.4s pads or cuts the group to four characters, and %.4X gives at least four digits, so -1
    // prints as FFFFFFFF.
    writeEvent(formatText("%s  Level(s)=%.4X  Group(s)='%4.4s'", what,
                          static_cast<unsigned>(levels), group.ptr()));
}

void Tracefile::TRCFtracef(const char *tag, trc_level, char mark, const Str &function,
                           const Str &text) {
    if (traceFd_ < 0 || !on_.load())
        return;
    std::string line;
    TRCFtimestamp(line, tag);
    line += mark;
    line.append(function.ptr(), static_cast<std::size_t>(function.numBytes()));
    if (text.numBytes() > 0)
        line += ' ';
    // The header is the mark, the function name and the blank, so function "open" gives 6.
    writeRecordLines(line, line.size() - kPrefixLength, text);
}

void Tracefile::TRCFtracef(const char *tag, trc_level, const Str &text) {
    if (traceFd_ < 0 || !on_.load())
        return;
    std::string line;
    TRCFtimestamp(line, tag);
    writeRecordLines(line, 0, text);
}

void Tracefile::finishAndPut(std::string &line) {
    line += threadSuffix();
    TRCFput_tline(line);
}

void Tracefile::writeRecordLines(std::string &line, std::size_t headerLength, const Str &textStr) {
    const std::string text(textStr.ptr(), static_cast<std::size_t>(textStr.numBytes()));
    // With a 20-byte header, an 80-byte text gives 9+20+80=109 and stays on one line; an 81-byte
    // text takes the long path.
    if (kPrefixLength + headerLength + text.size() < kLongRecord) {
        line += text;
        finishAndPut(line);
        return;
    }

    // A long record: each segment between line feeds on its own line(s); segments longer than a
    // line are filled word by word, and their continuation lines start with 9 blanks.
    const std::string prefix = line.substr(0, kPrefixLength);
    bool first = true;
    // Empty segments vanish, so blank lines in the text produce nothing; the first segment
    // continues the header line.
    for (const std::string &segment : splitRuns(text, "\n")) {
        if (!first)
            line = prefix;
        first = false;
        // A short segment is appended whole, even when the header makes the line longer than 100.
        if (segment.size() <= kShortSegment) {
            line += segment;
            finishAndPut(line);
            continue;
        }
        bool hasWords = false;
        for (const std::string &word : splitRuns(segment, " ")) {
            // A line always takes at least one word, so that a word longer than a line is
            // written whole.
            if (hasWords && line.size() + word.size() >= kFillLimit) {
                // This drops the blank after the last word. A break happens when line plus word
                // reaches 101, for example 95 + 6.
                line.pop_back();
                finishAndPut(line);
                line.assign(kPrefixLength, ' ');
                hasWords = false;
            }
            line += word;
            line += ' ';
            hasWords = true;
        }
        // A line holding only the continuation blanks is not written.
        if (line.size() > kPrefixLength) {
            if (line.back() == ' ')
                line.pop_back();
            finishAndPut(line);
        }
        line = prefix;
    }
    // A header whose text held nothing but line feeds.
    if (first && line.size() > kPrefixLength) {
        if (line.back() == ' ')
            line.pop_back();
        finishAndPut(line);
    }
}

template <typename Put>
void Tracefile::TRCFbld_block_dump(const std::string &prefix, const char *label,
                                   const void *address, unsigned length, Put put) {
    put(prefix + (label ? label : "") + kCrLf);
    if (address == nullptr) {
        put(prefix + "NULL Pointer" + kCrLf);
        return;
    }
    const auto *bytes = static_cast<const unsigned char *>(address);
    unsigned at = 0;
    while (at < length) {
        // Rows hold 16 bytes, and the last row may be shorter.
        const unsigned n = length - at < 16 ? length - at : 16;
        std::string row = prefix;
        row += '\xFF';
        row += hex8(bytes + at);
        row += ' ';
        for (unsigned i = 0; i < n; ++i)
            row += formatText("%02X", unsigned{bytes[at + i]});
        row += kCrLf;
        put(row);

        // Zeros are counted from the row's own start. With 100 zeros at offset 0, row 0-15 is
        // printed, then skip=(100-16)&0xFFF0=80 reports 16 to 95 as zero, and the row at 96 is
        // printed.
        unsigned zeros = 0;
        while (at + zeros < length && bytes[at + zeros] == 0)
            ++zeros;
        at += n;
        if (zeros >= 48) {
            const unsigned skip = (zeros - 16) & 0xFFF0U;
            if (skip > 0) {
                put(prefix + "  " + hex8(bytes + at) + "  All bytes to " +
                    hex8(bytes + at + skip - 1) + " are all 0x00" + kCrLf);
                at += skip;
            }
        }
    }
}

void Tracefile::TRCFbtracef(const char *tag, trc_level level, const char *label,
                            const void *address, unsigned length) {
    // Unlike TRCFtracef, this writer checks the selection itself.
    if (traceFd_ < 0 || !on_.load() || !TRCFcheck_class(tag, level))
        return;
    std::string line;
    TRCFtimestamp(line, tag);
    TRCFbld_block_dump(line, label, address, length,
                       [this](const std::string &l) { TRCFput_tline(l); });
}

void Tracefile::TRCFdump_mem(const char *label, const void *address, unsigned length) {
    ScopedMutex guard(mutex);
    if (dumpFd_ < 0)
        return;
    // Dump lines have no prefix, and this method takes the trace lock itself.
    TRCFbld_block_dump(std::string(), label, address, length,
                       [this](const std::string &l) { TRCFput_dline(l); });
}

void Tracefile::TRCFtrace_nesting() {
    ScopedMutex guard(mutex);
    // Only the heading line is written.
    writeEvent("Current open functions:");
}

// ---- Lines ----------------------------------------------------------------------------------

bool Tracefile::writeAll(const std::string &line) {
    long written = 0;
    STRCwrite(traceFd_, line.data(), static_cast<unsigned>(line.size()), &written);
    // A partial write counts as a failure.
    return written == static_cast<long>(line.size());
}

void Tracefile::closeTrace() {
    STRCclose(traceFd_);
    traceFd_ = -1;
    // Tracing is on only for an open file.
    if (on_.exchange(false))
        g_traceEnabledCount.fetch_sub(1);
}

void Tracefile::TRCFput_tline(const std::string &line) {
    if (traceFd_ < 0)
        return;
    // The check comes before writing, so a line may run past the limit: at 32760 with limit 32768,
    // a 100-byte line is written and the next line wraps or closes the file.
    if (position_ > sizeLimit_) {
        if (!wrap_) {
            closeTrace();
            return;
        }
        if (!TRCFwrap_trace(line))
            return;
    }
    if (writeAll(line)) {
        position_ += static_cast<long>(line.size());
        return;
    }
    // A failed write leads to a rewind only when wrapping and once the position has reached the
    // minimum size; otherwise the file closes instead of rewinding again.
    if (!wrap_ || position_ < kMinimumSize) {
        closeTrace();
        return;
    }
    if (!TRCFwrap_trace(line))
        return;
    if (writeAll(line))
        position_ += static_cast<long>(line.size());
    else
        closeTrace();
}

bool Tracefile::TRCFwrap_trace(const std::string &line) {
    // The file keeps its length: older lines beyond the new position stay until overwritten.
    if (STRCchg_fptr(traceFd_, wrapStart_, SEEK_SET) < 0) {
        closeTrace();
        return false;
    }
    position_ = wrapStart_;
    ++wrapCount_;
    // The wrap record reuses the four time bytes of the line that caused it, followed by tag "TRC
    // " and a blank.
    std::string record = line.substr(0, 4);
    record += "TRC  ";
    record +=
        formatText("Trace has wrapped %ld times.  Year=%.4u  Month=%.2u  Day=%.2u", wrapCount_,
                   static_cast<unsigned>(lastYear_), unsigned{lastMonth_}, unsigned{lastDay_});
    record += kCrLf;
    if (!writeAll(record)) {
        closeTrace();
        return false;
    }
    position_ += static_cast<long>(record.size());
    return true;
}

void Tracefile::TRCFput_dline(const std::string &line) {
    if (dumpFd_ < 0)
        return;
    long written = 0;
    STRCwrite(dumpFd_, line.data(), static_cast<unsigned>(line.size()), &written);
    // The dump file closes at its first incomplete write and stays closed.
    if (written != static_cast<long>(line.size())) {
        STRCclose(dumpFd_);
        dumpFd_ = -1;
    }
}

} // namespace qv
