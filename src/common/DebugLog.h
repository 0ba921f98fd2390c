#pragma once
// The in-memory debug log of the server's most recent operations.
//
// `DebugLog` is a table of 1000 fixed-size binary records (an operation starting and completing
// on an object, check-out and check-in of stored objects, threads starting and ending) that can
// be written out as one binary image and listed as text. The record writers of this system
// accept a record and store nothing, so the table stays empty and a dump holds the header and
// 1000 empty records.
//
// Dump image (52028 bytes, little-endian): the marker "!!!DEBUGLOG!!!" in a zero-filled field of
// 20 bytes, the version '3', 3 zero bytes, the index of the next record (4 bytes), then 1000
// records of 52 bytes: time (4, seconds since 1970), thread (4), event kind (2), operation (2),
// object class (4), object name (20, zero-terminated), extra text (16, zero-terminated).
//
// `StartCompleteDebugLogRecord` hands a "starting" record to the process's debug log when an
// operation begins and a "completed" record when it ends. `NTEventLog` is an event-log writer
// whose log operation does nothing.
//
// Object classes are the managed-object class numbers (0 to 19), passed as int.
//
// Ownership: the server creates the one debug log of the process and sets `p_dbglog`.
// Thread-safety: every operation may be called from any thread; dumpToFile only makes system
// calls on the stack, so a signal handler may call it.

#include "common/MutualExclusion.h"
#include "common/Str.h"

#include <cstdint>

namespace qv {

struct dbglog_t {
    std::uint32_t time = 0;
    std::uint32_t thread = 0;
    std::uint16_t kind = 0;
    std::uint16_t operation = 0;
    std::uint32_t objectClass = 0;
    char name[20] = {};
    char misc[16] = {};
};
static_assert(sizeof(dbglog_t) == 52, "a debug log record is 52 bytes");

class DebugLog {
  public:
    static constexpr int kRecords = 1000;
    static constexpr std::size_t kImageSize = 28 + kRecords * sizeof(dbglog_t);

    // Event kinds.
    enum : unsigned short {
        DL_TYPE_EMPTY = 0,
        DL_TYPE_STARTING = 1,
        DL_TYPE_COMPLETED = 2,
        DL_TYPE_ATTEMPT_CHECKOUT = 3,
        DL_TYPE_RETURNED_CHECKOUT = 4,
        DL_TYPE_CHECKOUT_BLOCKED = 5,
        DL_TYPE_CHECKIN = 6,
        DL_TYPE_THREAD_STARTING = 7,
        DL_TYPE_THREAD_ENDING = 8,
    };
    static constexpr unsigned short DL_SUBTYPE_NONE = 0;

    DebugLog();
    ~DebugLog() = default;
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    // Accept a record and store nothing.
    void writeRecord(unsigned short kind, unsigned short operation, int objectClass,
                     const char *name, const char *misc);
    void writeRecord(unsigned short kind, unsigned short operation, int objectClass,
                     const Str *name, const Str *misc);

    // Lists one record on standard output; 1 for an empty or fully known record, 0 when its
    // event kind, operation or class is unknown.
    static int displayRecord(const dbglog_t &record);
    // 1 when every non-empty record has a known kind, operation and class.
    int validate() const;
    // Writes the image to PATH, creating the file or replacing its contents; a file that
    // cannot be written is skipped silently.
    void dumpToFile(const Str &path) const;
    // Lists every record, oldest first, and an end line.
    void show_self() const;

    // The debug log of the process, or null.
    static DebugLog *p_dbglog;
    // The file that dumps go to.
    static const char *const dump_file;

  private:
    char marker_[20] = {};
    char version_ = '3';
    std::uint32_t index_ = 0;
    dbglog_t records_[kRecords];
    mutable MutualExclusion lock_;
};

// Hands a "starting" record to the process's debug log on construction and a "completed"
// record with the current name and extra text on destruction.
class StartCompleteDebugLogRecord {
  public:
    StartCompleteDebugLogRecord(unsigned short operation, int objectClass, const Str *name,
                                const Str *misc);
    ~StartCompleteDebugLogRecord();
    StartCompleteDebugLogRecord(const StartCompleteDebugLogRecord &) = delete;
    StartCompleteDebugLogRecord &operator=(const StartCompleteDebugLogRecord &) = delete;

    // Replace the copies; null gives an empty text.
    void setObjectName(const Str *name);
    void setMiscInfo(const Str *misc);

  private:
    unsigned short operation_;
    int objectClass_;
    Str name_;
    Str misc_;
};

// An event-log writer that writes nothing.
class NTEventLog {
  public:
    void log(Str &text, int kind);
};

} // namespace qv
