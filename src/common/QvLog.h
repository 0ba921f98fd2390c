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
// Thread-safety: any thread may log at any time. `qvlog` is set during static initialisation
// (or, in tests, while no other thread logs) and read without a lock.

#include "common/Message.h"
#include "common/StatusCode.h"

namespace qv {

// Severity of a logged message; higher is more severe.
using log_sev_type_t = int;
inline constexpr log_sev_type_t LOG_SEV_INFO = 0;
inline constexpr log_sev_type_t LOG_SEV_DEBUG = 1;
inline constexpr log_sev_type_t LOG_SEV_AUDIT = 2;
inline constexpr log_sev_type_t LOG_SEV_WARNING = 3;
inline constexpr log_sev_type_t LOG_SEV_ERROR = 4;

class QvLog {
  public:
    // Records MESSAGE with SEVERITY and marks CODE as logged. Returns success; a failure to
    // write is reported on standard error, not returned.
    virtual StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) = 0;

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

  protected:
    constexpr QvLog() noexcept = default;
    ~QvLog() = default;
    QvLog(const QvLog &) = delete;
    QvLog &operator=(const QvLog &) = delete;
};

// The logger in force; never null.
extern QvLog *qvlog;

// The same as qvlog->log(message, code, severity).
StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity);
// The same as QvLog::log(code).
StatusCode log(StatusCode &code);

} // namespace qv
