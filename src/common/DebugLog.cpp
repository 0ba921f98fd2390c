/*
 * Holds the process's debug log table and lists records and dumps images from it. The two
 * writeRecord overloads drop their arguments, so the table keeps its zero-filled records and index
 * 0. displayRecord names each field through the kind, operation and class tables. show_self walks
 * the ring from index_, and dumpToFile serialises the header and records in the little-endian
 * layout the header describes. StartCompleteDebugLogRecord is a scope guard that calls writeRecord
 * from its constructor and destructor.
 */
#include "common/DebugLog.h"

#include "platform/io/FileIo.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace qv {

DebugLog *DebugLog::p_dbglog = nullptr;
const char *const DebugLog::dump_file = "./dbglog.dmp";

namespace {

constexpr const char *kMarker = "!!!DEBUGLOG!!!";
// The highest kind and operation numbers the name tables below cover; displayRecord and validate
// treat larger values as unknown.
constexpr int kLastKind = 8;
constexpr int kLastOperation = 46;

constexpr const char *kKindNames[] = {
    "",
    "===> Starting",
    "===> Completed",
    "Attempting checkOut",
    "Returned from checkOut",
    "checkOut blocked",
    "checkIn",
    "Thread starting",
    "Thread ending",
};

constexpr const char *kOperationNames[] = {
    "",
    "create job",
    "list",
    "create",
    "enable",
    "signal-state",
    "add_document",
    "close job",
    "list continuation",
    "disable",
    "modify",
    "cancel job",
    "promote job",
    "interrupt",
    "pause job",
    "resume job",
    "clean",
    "set",
    "shutdown",
    "resubmit",
    "delete",
    "pause",
    "resume",
    "signal-server-are-you-there",
    "signal-server-document-cancelled-by-operator",
    "signal-server-document-cancelled-by-user",
    "signal-server-job-cancelled-by-shutdown",
    "signal-server-job-complete",
    "signal-server-job-paused",
    "signal-server-job-processing",
    "signal-server-job-requeue",
    "signal-server-job-status-complete",
    "signal-server-not-ready-for-job",
    "signal-server-printer-modified",
    "signal-server-ready-for-job",
    "signal-server-register",
    "signal-server-report-job-status",
    "signal-server-state-changed-printer",
    "signal-server-unregister",
    "signal-server-unknown",
    "signal-register-client",
    "signal-unregister-client",
    "READ",
    "WRITE",
    "DELETE",
    "control",
    "reorder",
};
// Keeps the operation table in step with kLastOperation, so indexing with any value up to it stays
// in bounds.
static_assert(sizeof(kOperationNames) / sizeof(kOperationNames[0]) == kLastOperation + 1);

constexpr const char *kClassNames[] = {
    "",
    "logical printer",
    "proxy printer",
    "spooler",
    "spool job",
    "document",
    "queue",
    "physical printer",
    "supervisor",
    "suv job",
    "error log",
    "trace log",
    "IVJ",
    "IVD",
    "auxiliary sheet",
    "resource context",
    "medium",
    "clientd",
    "proxy document",
    "transform",
};
// The class table's length is the bound displayRecord checks against, so adding a name widens the
// accepted range.
constexpr std::uint32_t kClassCount = sizeof(kClassNames) / sizeof(kClassNames[0]);

// Both writers store the least significant byte first whatever the host's byte order, so images
// read the same on every machine.
void put16(unsigned char *at, std::uint16_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char *at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Offsets follow the 52-byte record layout: time 0, thread 4, kind 8, operation 10, class 12, name
// 16 (20 bytes), misc 36 (16 bytes).
void serialise(const dbglog_t &record, unsigned char *at) {
    put32(at, record.time);
    put32(at + 4, record.thread);
    put16(at + 8, record.kind);
    put16(at + 10, record.operation);
    put32(at + 12, record.objectClass);
    std::memcpy(at + 16, record.name, sizeof(record.name));
    std::memcpy(at + 36, record.misc, sizeof(record.misc));
}

// A zero-terminated text of a fixed field, never read past the field.
std::string fieldText(const char *field, std::size_t size) {
    // strnlen stops at the field size, so a field filled to its end without a terminator still
    // yields at most size characters.
    return std::string(field, strnlen(field, size));
}

} // namespace

// The marker is 14 characters, so strncpy zero-fills the remaining 6 bytes of the 20-byte field,
// and the dump copies that zero padding.
DebugLog::DebugLog() { std::strncpy(marker_, kMarker, sizeof(marker_)); }

// Both overloads discard every argument, which is why records_ and index_ never change after
// construction.
void DebugLog::writeRecord(unsigned short, unsigned short, int, const char *, const char *) {}

void DebugLog::writeRecord(unsigned short, unsigned short, int, const Str *, const Str *) {}

int DebugLog::displayRecord(const dbglog_t &record) {
    // Empty slots print nothing and count as known, so listing a never-written table prints only
    // the end line.
    if (record.kind == DL_TYPE_EMPTY)
        return 1;
    int known = 1;
    const std::time_t when = static_cast<std::time_t>(record.time);
    std::tm t{};
    localtime_r(&when, &t);
    std::printf("%02d/%02d/%02d %02d:%02d:%02d ", t.tm_mon + 1, t.tm_mday, t.tm_year, t.tm_hour,
                t.tm_min, t.tm_sec);
    std::printf("%x", static_cast<unsigned>(record.thread));
    if (record.kind <= kLastKind) {
        std::printf("%s ", kKindNames[record.kind]);
    } else {
        std::printf("<unknown: %hX> ", static_cast<unsigned short>(record.kind));
        known = 0;
    }
    if (record.operation <= kLastOperation) {
        std::printf("%s ", kOperationNames[record.operation]);
    } else {
        std::printf("<unknown: %hX> ", static_cast<unsigned short>(record.operation));
        known = 0;
    }
    // The word "on" is left out only for kinds 5 to 8 (blocked check-out, check-in, thread start
    // and end), which are listed without it.
    if (record.kind < DL_TYPE_CHECKOUT_BLOCKED || record.kind > DL_TYPE_THREAD_ENDING)
        std::printf("on ");
    if (record.objectClass < kClassCount) {
        std::printf("%s ", kClassNames[record.objectClass]);
    } else {
        std::printf("<unknown> ");
        known = 0;
    }
    std::printf("%s ", fieldText(record.name, sizeof(record.name)).c_str());
    const std::string misc = fieldText(record.misc, sizeof(record.misc));
    // The extra text, with its label, appears only when the misc field holds at least one
    // character.
    if (!misc.empty())
        std::printf(", MISC: %s", misc.c_str());
    std::printf("\n");
    // Unknown fields are still printed as hex or "<unknown>"; the 0 result only signals that
    // something was unknown.
    return known;
}

int DebugLog::validate() const {
    for (const dbglog_t &record : records_) {
        if (record.kind == DL_TYPE_EMPTY)
            continue;
        // Only classes 0 to 16 and 19 pass here, so records of class 17 or 18 make validate return
        // 0 even though displayRecord names them.
        const bool knownClass = record.objectClass <= 16 || record.objectClass == 19;
        if (record.kind > kLastKind || record.operation > kLastOperation || !knownClass)
            return 0;
    }
    return 1;
}

// Mode 0644 applies only when the file is created; an existing file keeps its permissions and is
// truncated.
void DebugLog::dumpToFile(const Str &path) const {
    const int fd = ::open(path.ptr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Header bytes: marker 0 to 19, version at 20, zeros at 21 to 23, and the next-record index at
    // 24 to 27.
    unsigned char header[28] = {};
    std::memcpy(header, marker_, sizeof(marker_));
    header[20] = static_cast<unsigned char>(version_);
    put32(header + 24, index_);
    bool ok = io::writeFully(fd, header, sizeof(header)) == sizeof(header);
    // Each batch is 50 records, or 2600 bytes, so the 1000 records take 20 writes; kRecords must
    // stay a multiple of kBatch, or the last batch would read past records_.
    constexpr int kBatch = 50;
    unsigned char batch[kBatch * sizeof(dbglog_t)];
    // After the first failed write, ok stays false and no further batches are written; the
    // descriptor is closed either way.
    for (int first = 0; ok && first < kRecords; first += kBatch) {
        for (int i = 0; i < kBatch; ++i)
            serialise(records_[first + i], batch + i * sizeof(dbglog_t));
        ok = io::writeFully(fd, batch, sizeof(batch)) == sizeof(batch);
    }
    ::close(fd);
}

void DebugLog::show_self() const {
    for (int i = 0; i < kRecords; ++i)
        displayRecord(records_[(static_cast<int>(index_) + i) % kRecords]);
    std::printf("=== END OF DEBUG LOG ===\n");
    std::fflush(stdout);
}

StartCompleteDebugLogRecord::StartCompleteDebugLogRecord(unsigned short operation, int objectClass,
                                                         const Str *name, const Str *misc)
    : operation_(operation), objectClass_(objectClass) {
    // The texts are copied before the start record is written, so a null name or misc reaches the
    // log as empty text and the caller's Str need not outlive this object.
    setObjectName(name);
    setMiscInfo(misc);
    if (DebugLog::p_dbglog != nullptr)
        DebugLog::p_dbglog->writeRecord(DebugLog::DL_TYPE_STARTING, operation_, objectClass_,
                                        &name_, &misc_);
}

StartCompleteDebugLogRecord::~StartCompleteDebugLogRecord() {
    // The completed record carries whatever setObjectName and setMiscInfo last stored, not
    // necessarily the texts given at construction.
    if (DebugLog::p_dbglog != nullptr)
        DebugLog::p_dbglog->writeRecord(DebugLog::DL_TYPE_COMPLETED, operation_, objectClass_,
                                        &name_, &misc_);
}

void StartCompleteDebugLogRecord::setObjectName(const Str *name) { name_ = name ? *name : Str(); }

void StartCompleteDebugLogRecord::setMiscInfo(const Str *misc) { misc_ = misc ? *misc : Str(); }

// Discards the text and kind.
void NTEventLog::log(Str &, int) {}

} // namespace qv
