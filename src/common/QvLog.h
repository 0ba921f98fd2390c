#pragma once
// The logging entry point of the whole system.
//
// `QvLog` is the abstract logger; the process-wide pointer `qvlog` designates the logger in
// force. Until a program installs its own, a logger that writes one line per message to
// standard error is in force; it is constant-initialised, so it already works while the static
// initialisers of the program run. Nothing owns the logger objects: they are static and never
// deleted through `qvlog`.
//
// The static reporting functions log with error severity and return shared codes; they never
// fail. `log_any_error` and `log(StatusCode&)` log a code once: the logger marks it logged.
//
// Beside the dispatch, QvLog holds what the concrete loggers and the log files share:
//   - the text of a log record: prefix, date "MM/DD/YY", time "hh:mm:ss", " [", the added text
//     (thread id in hex, a blank, then "user->object" of the thread's registration), "] " and
//     the message text, on one line;
//   - the writing of records to a stream with a size limit and wrap-around: when a stream in
//     wrap mode has wrapped, each record is followed by CR LF, ten W, CR LF and ">>>", and the
//     write position is left on the first W, so the next record overwrites the marker;
//   - the registration of the object and user a thread works for, shown in its records.
//
// Records, their wrap marker, the index update and the size check are written under
// `write_wrap_mutex`, so that records of several threads never mix. The error log takes the same
// lock around re-creating, reopening, flushing or reading its files and while it replaces the
// index stream (setIndexStream).
//
// Thread-safety: any thread may log at any time. `qvlog` is set during static initialisation
// (or, in tests, while no other thread logs) and read without a lock.

#include "common/Message.h"
#include "common/MutualExclusion.h"
#include "common/QvLocale.h"
#include "common/StatusCode.h"
#include "common/Str.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace qv {

// Severity of a logged message; higher is more severe.
using log_sev_type_t = int;
inline constexpr log_sev_type_t LOG_SEV_INFO = 0;
inline constexpr log_sev_type_t LOG_SEV_DEBUG = 1;
inline constexpr log_sev_type_t LOG_SEV_AUDIT = 2;
inline constexpr log_sev_type_t LOG_SEV_WARNING = 3;
inline constexpr log_sev_type_t LOG_SEV_ERROR = 4;

// One registration: the object and the user that a thread works for.
struct ObjectThreadEntry {
    std::uint32_t threadId = 0;
    Str objectName;
    Str userName;

    bool operator==(const ObjectThreadEntry &other) const {
        return threadId == other.threadId && objectName == other.objectName &&
               userName == other.userName;
    }
};

class QvLog {
  public:
    // No limit for logMessage and logStream.
    static constexpr unsigned long kNoSizeLimit = static_cast<unsigned long>(-1);

    // Records MESSAGE with SEVERITY and marks CODE as logged. Returns success; a failure to
    // write is reported on standard error, not returned.
    virtual StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) = 0;
    // Writes the bare message text to the calling thread's error output and marks CODE logged.
    // By default the error output is standard error.
    virtual StatusCode logStdErr(const Message &message, StatusCode &code);
    // WITHRECORD 0: the bare message text to the calling thread's error output; 1: the message
    // as a full log record to standard error.
    virtual StatusCode logSTDERR(const Message &message, int withRecord);
    // Writes each part of MESSAGE's text to STREAM as a record (BUILDRECORD 1: prefix, date,
    // time, added text and text) or as bare text, through logStream with the size limit SIZEKB
    // (kNoSizeLimit: none) and the wrap flag. The text is in the current language; with
    // TOTRACE set it is in US English and goes to the calling thread's trace file instead,
    // whatever the selection there, and nothing is written while tracing is off. Returns the
    // first failure of logStream.
    virtual StatusCode logMessage(const Message &message, std::ostream &stream,
                                  unsigned long sizeKB, int wrap, int buildRecord,
                                  const Str &prefix, const Str &addedText, int toTrace);

    // Logs message 69 (internal error in module FILE at line LINE) and returns
    // DPA_E_QVE_INTERNAL_ERROR.
    static const StatusCode &log_internal_error(const char *file, int line) noexcept;
    // Logs message 70 (out of memory in module FILE at line LINE) and returns
    // DPA_S_QVE_OUT_OF_MEMORY. Safe to call while memory is exhausted.
    static const StatusCode &log_out_of_memory(const char *file, int line) noexcept;
    // Logs nothing; returns a copy of DPA_E_ISO_SER_UNC_SER_ERR carrying message 864 (server
    // error in module FILE at line LINE) as its alternate message.
    static StatusCode set_server_error(const char *file, int line);
    // The internal-error and out-of-memory codes are logged again with the caller's position
    // every time; any other code is logged once (log(StatusCode&)). Returns the code, or the
    // shared code for the first two.
    static const StatusCode &log_any_error(StatusCode &code, const char *file, int line);
    // Logs a code unless it is already marked logged: its alternate messages in order when it
    // has any, else its own message. Returns the result of the last logger call.
    static StatusCode log(StatusCode &code);
    // The same through the logger's logStdErr.
    static StatusCode logStdErr(StatusCode &code);

    // Registers the object and user that THREAD works for (a thread may register more than
    // once; the first registration found is used and removed first).
    static StatusCode registerObject(unsigned long &thread, Str &objectName, Str &userName);
    // Removes the first registration of THREAD; an error (already logged) when it has none.
    static StatusCode unregisterObject(unsigned long &thread);

    // The error log's index stream: logStream writes the record counter at its start after
    // every record. Null (the default): no index. Call it holding write_wrap_mutex.
    static void setIndexStream(std::ostream *index);

    // Held around every record written by logStream.
    static MutualExclusion write_wrap_mutex;
    // The marker that follows the newest record of a wrapped stream (a line feed and ten W).
    static const char *const WRAP_POINT_MARKER;

  protected:
    constexpr QvLog() noexcept = default;
    ~QvLog() = default;
    QvLog(const QvLog &) = delete;
    QvLog &operator=(const QvLog &) = delete;

    // The record text: PREFIX, date, a blank, time, " [", ADDEDTEXT, "] ", TEXT; every line
    // feed becomes a blank. A time that cannot be read or converted leaves date and time empty.
    // LOCALE is the language of TEXT; the date and time are shown in the current language.
    virtual Str buildLogRecord(const Str &text, const QvLocale &locale, const Str &prefix,
                               const Str &addedText);
    // Empty when WITHOBJECT is 0; else the calling thread's id in hex, a blank, and
    // "user->object" of its registration (no "user->" for an empty user). SERVERNAME is not
    // used.
    static Str buildAddedText(int withObject, const Str *serverName);
    // The first registration of THREAD, or null. Only the thread itself removes its entries,
    // so the entry stays valid for it.
    static ObjectThreadEntry *findObjectThreadEntry(unsigned long &thread);
    // Writes one record and a line end, the wrap marker when the stream has wrapped, updates
    // the index and checks the size; see the class comment.
    StatusCode logStream(std::ostream &stream, const Str &record, long sizeKB, BOOLEAN wrap);

    // Set when a stream in wrap mode first passes its size limit; never reset. Guarded by
    // write_wrap_mutex.
    int errorLogWrapped = 0;
};

// A logger that writes nothing and reports success.
class NoLoggingQvLog final : public QvLog {
  public:
    constexpr NoLoggingQvLog() noexcept = default;
    StatusCode log(const Message &, StatusCode &, log_sev_type_t) override { return {}; }
    StatusCode logStdErr(const Message &, StatusCode &) override { return {}; }
    StatusCode logSTDERR(const Message &, int) override { return {}; }
};

// The logger in force; never null.
extern QvLog *qvlog;
// A logger that writes nothing, for programs that want no logging.
extern NoLoggingQvLog nologging_qvlog;

// The same as qvlog->log(message, code, severity).
StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity);
// The same as QvLog::log(code).
StatusCode log(StatusCode &code);
// The same as QvLog::logStdErr(code).
StatusCode logStdErr(StatusCode &code);
// The same as qvlog->logStdErr(message, code).
StatusCode logStdErr(const Message &message, StatusCode &code);

} // namespace qv
