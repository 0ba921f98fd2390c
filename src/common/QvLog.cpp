#include "common/QvLog.h"

#include "common/Trace.h"

#include <cstdio>
#include <string>

namespace qv {

namespace {

constexpr unsigned long MSG_INTERNAL_ERROR = 69;
constexpr unsigned long MSG_OUT_OF_MEMORY = 70;
constexpr unsigned long MSG_SERVER_ERROR = 864;

// A line of standard-error output, built without allocating so that it also works while
// memory is exhausted; what does not fit is cut off.
class LineBuffer {
  public:
    void append(const char *text) {
        for (; *text && used_ < sizeof(text_) - 1; ++text)
            text_[used_++] = (*text == '\n' || *text == '\r') ? ' ' : *text;
    }
    void appendFormatted(const char *format, unsigned long value) {
        char piece[32];
        std::snprintf(piece, sizeof(piece), format, value);
        append(piece);
    }
    // Writes the line and its line end in one call.
    void write() {
        text_[used_++] = '\n';
        std::fwrite(text_, 1, used_, stderr);
    }

  private:
    char text_[1024];
    std::size_t used_ = 0;
};

const char *severityPrefix(log_sev_type_t severity) {
    static constexpr const char *prefixes[] = {"I ", "D ", "A ", "W ", "E "};
    return severity >= 0 && severity <= LOG_SEV_ERROR ? prefixes[severity] : "E ";
}

// The logger in force until a program installs its own: one line per message on standard
// error, holding the severity, the message number, the inserts and the code in its 32-bit form.
class StdErrQvLog final : public QvLog {
  public:
    constexpr StdErrQvLog() noexcept = default;

    StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) override {
        LineBuffer line;
        line.append(severityPrefix(severity));
        if (message.getNumber() != 0)
            line.appendFormatted("5010-%03lu", message.getNumber());
        for (const std::string &insert : message.getInserts()) {
            line.append(" \"");
            line.append(insert.c_str());
            line.append("\"");
        }
        if (code.isNotSuccess()) {
            unsigned long dme = 0;
            code.toDME(dme);
            line.appendFormatted(" status=0x%08lx", dme);
        }
        line.write();
        code.setIsLogged(1);
        return SC_SUCCESS;
    }
};

constinit StdErrQvLog stderrLogger;

// Logs message NUMBER with the inserts FILE and LINE at error severity. When the message cannot
// be built (memory is exhausted), its line is written to standard error directly.
void logPosition(unsigned long number, const char *file, int line) noexcept {
    try {
        const Message message(number, {file ? file : "", std::to_string(line)});
        qvlog->log(message, SC_NULL_NC, LOG_SEV_ERROR);
    } catch (...) {
        std::fprintf(stderr, "E 5010-%03lu \"%s\" \"%d\"\n", number, file ? file : "", line);
    }
}

} // namespace

constinit QvLog *qvlog = &stderrLogger;

const StatusCode &QvLog::log_internal_error(const char *file, int line) noexcept {
    logPosition(MSG_INTERNAL_ERROR, file, line);
    return DPA_E_QVE_INTERNAL_ERROR;
}

const StatusCode &QvLog::log_out_of_memory(const char *file, int line) noexcept {
    logPosition(MSG_OUT_OF_MEMORY, file, line);
    return DPA_S_QVE_OUT_OF_MEMORY;
}

StatusCode QvLog::set_server_error(const char *file, int line) {
    StatusCode code(DPA_E_ISO_SER_UNC_SER_ERR);
    code.setAlternateMsg(Message(MSG_SERVER_ERROR, {file ? file : "", std::to_string(line)}), 1);
    return code;
}

const StatusCode &QvLog::log_any_error(StatusCode &code, const char *file, int line) {
    if (code == DPA_E_QVE_INTERNAL_ERROR)
        return log_internal_error(file, line);
    if (code == DPA_S_QVE_OUT_OF_MEMORY)
        return log_out_of_memory(file, line);
    log(code);
    return code;
}

StatusCode QvLog::log(StatusCode &code) {
    Trace trc("XLPD", "log(StatusCode&)", 4);
    if (code.isSuccess() || code.isLogged())
        return SC_SUCCESS;
    if (!code.getAlternateMsgList()) {
        const Message own(code.getMsgNumber());
        return qvlog->log(own, code, LOG_SEV_ERROR);
    }
    // The logger marks the code while the messages are written; each message is copied first
    // so that nothing the logger does to the code can invalidate it.
    StatusCode result;
    for (std::size_t i = 0;; ++i) {
        const auto *messages = code.getAlternateMsgList();
        if (!messages || i >= messages->size())
            break;
        const Message message = (*messages)[i];
        result = qvlog->log(message, code, LOG_SEV_ERROR);
    }
    return result;
}

StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) {
    return qvlog->log(message, code, severity);
}

StatusCode log(StatusCode &code) { return QvLog::log(code); }

} // namespace qv
