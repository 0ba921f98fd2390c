#include "common/QvLog.h"

#include "common/QvEnvironment.h"
#include "common/RecordClock.h"
#include "common/Trace.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <list>
#include <string>

namespace qv {

constinit MutualExclusion QvLog::write_wrap_mutex;
const char *const QvLog::WRAP_POINT_MARKER = "\nWWWWWWWWWW";

namespace {

constexpr unsigned long MSG_INTERNAL_ERROR = 69;
constexpr unsigned long MSG_OUT_OF_MEMORY = 70;
constexpr unsigned long MSG_SYSTEM_ERROR = 83;
constexpr unsigned long MSG_CANNOT_REGISTER = 309;
constexpr unsigned long MSG_CANNOT_UNREGISTER = 310;
constexpr unsigned long MSG_LOG_WRAPPING = 609;
constexpr unsigned long MSG_LOG_FULL = 610;
constexpr unsigned long MSG_SERVER_ERROR = 864;

// The language of the texts written to the trace file: US English.
constexpr const char *kTraceLocaleName = "en_US";

// The line end of log records: the logs are read as text files with CR LF line ends.
constexpr const char *kLineEnd = "\r\n";
// The bytes after a record in a wrapped stream, and how far the position goes back over them.
constexpr std::streamoff kMarkerBack = 15;

// A line of standard-error output, built without allocating so that it also works while
// memory is exhausted; what does not fit is cut off.
class LineBuffer {
  public:
    void append(const char *text) {
        for (; *text && used_ < sizeof(text_) - 1; ++text)
            text_[used_++] = (*text == '\n' || *text == '\r') ? ' ' : *text;
    }
    void appendFormatted(const char *format, unsigned long value) {
        char number[32];
        std::snprintf(number, sizeof(number), format, value);
        append(number);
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

// The registrations of threads, guarded by objectLogMutex; entries never move while they are
// in the list.
constinit MutualExclusion objectLogMutex;
std::list<ObjectThreadEntry> &objectList() {
    static std::list<ObjectThreadEntry> list;
    return list;
}

// The record counter written into the index stream, and that stream; guarded by
// write_wrap_mutex.
std::int32_t indfData = 1;
std::ostream *indexStream = nullptr;

// Depth of record building on this thread: a failure met while a record is already being built
// is reported on standard error directly, so that reporting it cannot build records without end.
thread_local int recordDepth = 0;

class RecordDepth {
  public:
    RecordDepth() { ++recordDepth; }
    ~RecordDepth() { --recordDepth; }
    bool nested() const { return recordDepth > 1; }
};

void reportBare(const char *what) {
    LineBuffer line;
    line.append(what);
    line.write();
}

// The text of message NUMBER in the default language; empty when it cannot be read.
Str defaultText(unsigned long number) {
    Message message(number, std::vector<std::string>{});
    Str text;
    message.getMsgText(text, nullptr);
    return text;
}

// The texts written when a stream passes its size limit, read once (again while they are
// empty) and outside the stream lock, so that reading the catalogue never waits for a record.
struct LimitTexts {
    Str wrapping;
    Str full;
};
LimitTexts limitTexts() {
    static MutualExclusion lock;
    static LimitTexts cached;
    ScopedMutex guard(lock);
    if (cached.wrapping.numBytes() == 0)
        cached.wrapping = defaultText(MSG_LOG_WRAPPING);
    if (cached.full.numBytes() == 0)
        cached.full = defaultText(MSG_LOG_FULL);
    return cached;
}

// The system error with its message, for a failure of the operating system or a stream.
StatusCode systemError() {
    StatusCode failure(DPA_E_QVE_SYS_ERR);
    failure.setAlternateMsg(Message(MSG_SYSTEM_ERROR, std::vector<std::string>{}), 1);
    return failure;
}

StatusCode alreadyLogged(StatusCode code) {
    code.setIsLogged(1);
    return code;
}

} // namespace

constinit QvLog *qvlog = &stderrLogger;
constinit NoLoggingQvLog nologging_qvlog;

// ---- Static reporting functions ---------------------------------------------------------------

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

namespace {

// Hands a code to the logger: its alternate messages in order, else its own message.
template <typename Write> StatusCode logCode(StatusCode &code, Write write) {
    if (code.isSuccess() || code.isLogged())
        return SC_SUCCESS;
    if (!code.getAlternateMsgList()) {
        // The code's own catalogue message; reading it sets the default catalogue when none is
        // set yet, so that the record has its text.
        const Message own(code.getMsgNumber(), std::vector<std::string>{});
        return write(own);
    }
    // The logger marks the code while the messages are written; each message is copied first
    // so that nothing the logger does to the code can invalidate it.
    StatusCode result;
    for (std::size_t i = 0;; ++i) {
        const auto *messages = code.getAlternateMsgList();
        if (!messages || i >= messages->size())
            break;
        const Message message = (*messages)[i];
        result = write(message);
    }
    return result;
}

} // namespace

StatusCode QvLog::log(StatusCode &code) {
    Trace trc("XLPD", "log(StatusCode&)", 4);
    return logCode(
        code, [&code](const Message &message) { return qvlog->log(message, code, LOG_SEV_ERROR); });
}

StatusCode QvLog::logStdErr(StatusCode &code) {
    Trace trc("XLPD", "logStdErr(StatusCode&)", 4);
    return logCode(code,
                   [&code](const Message &message) { return qvlog->logStdErr(message, code); });
}

// ---- Default standard-error output ------------------------------------------------------------

StatusCode QvLog::logStdErr(const Message &message, StatusCode &code) {
    Trace trc("XLPD", "logStdErr(Message&,StatusCode&)", 4);
    const StatusCode result = logSTDERR(message, 0);
    if (result.isNotSuccess())
        return result;
    code.setIsLogged(1);
    return SC_SUCCESS;
}

StatusCode QvLog::logSTDERR(const Message &message, int withRecord) {
    Trace trc("XLPD", "logSTDERR(Message&,int)", 4);
    return logMessage(message, std::cerr, kNoSizeLimit, 0, withRecord ? 1 : 0, Str(),
                      buildAddedText(withRecord, nullptr), 0);
}

void QvLog::setIndexStream(std::ostream *index) {
    ScopedMutex guard(write_wrap_mutex);
    indexStream = index;
}

// ---- Records ------------------------------------------------------------------------------

Str QvLog::buildLogRecord(const Str &text, const QvLocale &, const Str &prefix,
                          const Str &addedText) {
    Trace trc("XLPD", "buildLogRecord()", 4);
    RecordDepth depth;
    // The date and time follow the current language's formats.
    StatusCode localeStatus;
    const QvLocale current(localeStatus);
    if (localeStatus.isNotSuccess()) {
        trc.writeRecord("Unable to build current locale");
        QvLog::logStdErr(localeStatus);
    }
    std::string date;
    std::string time;
    std::timespec now{};
    if (!RecordClock::now(now)) {
        trc.writeRecord("Unable to obtain the current time of day");
        if (depth.nested()) {
            reportBare("Unable to obtain the current time of day");
        } else {
            StatusCode failure = systemError();
            QvLog::logStdErr(failure);
        }
    } else {
        Str dateText;
        Str timeText;
        StatusCode converted = QvEnvironment::getStrsFromTime(static_cast<long>(now.tv_sec),
                                                              current, dateText, timeText, 0);
        if (converted.isNotSuccess()) {
            trc.writeRecord("Unable to convert current date & time to a string format");
            if (depth.nested())
                reportBare("Unable to convert current date & time to a string format");
            else
                QvLog::log_any_error(converted, __FILE__, __LINE__);
        } else {
            date.assign(dateText.ptr(), static_cast<std::size_t>(dateText.numBytes()));
            time.assign(timeText.ptr(), static_cast<std::size_t>(timeText.numBytes()));
        }
    }

    std::string record(prefix.ptr(), static_cast<std::size_t>(prefix.numBytes()));
    record += date + " " + time + " [";
    record.append(addedText.ptr(), static_cast<std::size_t>(addedText.numBytes()));
    record += "] ";
    record.append(text.ptr(), static_cast<std::size_t>(text.numBytes()));
    for (char &c : record)
        if (c == '\n')
            c = ' ';
    return Str(record.c_str());
}

Str QvLog::buildAddedText(int withObject, const Str *) {
    Trace trc("XLPD", "buildAddedText()", 4);
    if (withObject == 0)
        return Str();
    char id[32];
    std::snprintf(id, sizeof(id), "%lx ", RecordClock::threadId());
    std::string text = id;
    unsigned long thread = RecordClock::threadId();
    if (const ObjectThreadEntry *entry = findObjectThreadEntry(thread)) {
        if (entry->userName.numBytes() > 0)
            text += std::string(entry->userName.ptr()) + "->";
        text += entry->objectName.ptr();
    }
    return Str(text.c_str());
}

StatusCode QvLog::logMessage(const Message &given, std::ostream &stream, unsigned long sizeKB,
                             int wrap, int buildRecord, const Str &prefix, const Str &addedText,
                             int toTrace) {
    Trace trc("XLPD", "logMessage(Message&,etc...)", 4);
    if (toTrace && !trc.isOn())
        return SC_SUCCESS;
    // The error log gets its texts in the current language, the trace file in US English.
    StatusCode status;
    QvLocale textLocale(status);
    if (status.isNotSuccess()) {
        QvLog::logStdErr(status);
        return status;
    }
    const QvLocale traceLocale(status, Str(kTraceLocaleName));
    if (toTrace && textLocale != traceLocale)
        textLocale = traceLocale;

    Message message(given);
    const long limit = sizeKB == kNoSizeLimit ? -1 : static_cast<long>(sizeKB);
    StatusCode firstFailure;
    message.setFetchCount(0);
    Str text;
    QvLocale recordLocale =
        message.getMsgText(text, &textLocale).isSuccess() ? textLocale : message.getLocale();
    while (text.numBytes() > 0) {
        const Str output =
            buildRecord == 1 ? buildLogRecord(text, recordLocale, prefix, addedText) : text;
        if (toTrace) {
            trc.forceWriteRecordNoInsert(output.ptr());
        } else {
            const StatusCode written = logStream(stream, output, limit, wrap ? 1 : 0);
            if (written.isNotSuccess() && firstFailure.isSuccess())
                firstFailure = written;
        }
        recordLocale =
            message.getMsgText(text, &textLocale).isSuccess() ? textLocale : message.getLocale();
    }
    return firstFailure;
}

StatusCode QvLog::logStream(std::ostream &stream, const Str &record, long sizeKB, BOOLEAN wrap) {
    Trace trc("XLPD", "logStream()", 4);
    const LimitTexts texts = sizeKB == -1 ? LimitTexts{} : limitTexts();
    // The whole record, its marker, the index and the size check form one step, so that the
    // records of several threads never mix.
    ScopedMutex guard(write_wrap_mutex);
    stream.write(record.ptr(), record.numBytes());
    if (errorLogWrapped && wrap) {
        // The marker's line feed ends the record.
        for (const char *c = WRAP_POINT_MARKER; *c; ++c)
            stream << (*c == '\n' ? kLineEnd : std::string(1, *c));
        stream << kLineEnd << ">>>";
        stream.seekp(-kMarkerBack, std::ios::cur);
    } else {
        stream << kLineEnd;
    }
    stream.flush();
    const bool written = !stream.fail();

    if (indexStream != nullptr) {
        char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(static_cast<std::uint32_t>(indfData) >> (8 * i));
        indexStream->seekp(0);
        indexStream->write(bytes, sizeof(bytes));
        indexStream->flush();
    }
    ++indfData;

    if (!written) {
        // A record that did not reach the stream is not reported as written.
        return systemError();
    }
    const std::streamoff position = stream.tellp();
    if (sizeKB == -1 || position <= static_cast<std::streamoff>(sizeKB) * 1024)
        return SC_SUCCESS;
    if (wrap) {
        stream << texts.wrapping.ptr() << kLineEnd;
        stream.seekp(0);
        stream.flush();
        errorLogWrapped = 1;
        return SC_SUCCESS;
    }
    stream << texts.full.ptr() << kLineEnd;
    stream.flush();
    StatusCode full(DPA_E_QVE_SYS_ERR);
    full.setAlternateMsg(Message(MSG_LOG_FULL, std::vector<std::string>{}), 1);
    return full;
}

// ---- Registration of objects --------------------------------------------------------------

StatusCode QvLog::registerObject(unsigned long &thread, Str &objectName, Str &userName) {
    Trace trc("XLPD", "registerObject()", 4);
    try {
        ScopedMutex guard(objectLogMutex);
        objectList().push_back(
            ObjectThreadEntry{static_cast<std::uint32_t>(thread), objectName, userName});
        return SC_SUCCESS;
    } catch (const std::bad_alloc &) {
        trc.writeRecord("Unable to add object thread entry to the list");
    }
    qvlog->log(Message(MSG_CANNOT_REGISTER, std::vector<std::string>{}), SC_NULL_NC, LOG_SEV_ERROR);
    return alreadyLogged(DPA_E_ISO_SER_UNC_SER_ERR);
}

StatusCode QvLog::unregisterObject(unsigned long &thread) {
    Trace trc("XLPD", "unregisterObject()", 4);
    {
        ScopedMutex guard(objectLogMutex);
        auto &list = objectList();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->threadId == static_cast<std::uint32_t>(thread)) {
                list.erase(it);
                return SC_SUCCESS;
            }
        }
    }
    trc.writeRecord("Unable to find object thread entry to the list");
    qvlog->log(Message(MSG_CANNOT_UNREGISTER, std::vector<std::string>{}), SC_NULL_NC,
               LOG_SEV_ERROR);
    return alreadyLogged(DPA_E_ISO_SER_UNC_SER_ERR);
}

ObjectThreadEntry *QvLog::findObjectThreadEntry(unsigned long &thread) {
    Trace trc("XLPD", "findObjectThreadEntry()", 4);
    ScopedMutex guard(objectLogMutex);
    for (ObjectThreadEntry &entry : objectList())
        if (entry.threadId == static_cast<std::uint32_t>(thread))
            return &entry;
    return nullptr;
}

// ---- Free functions -----------------------------------------------------------------------

StatusCode log(const Message &message, StatusCode &code, log_sev_type_t severity) {
    return qvlog->log(message, code, severity);
}

StatusCode log(StatusCode &code) { return QvLog::log(code); }

StatusCode logStdErr(StatusCode &code) { return QvLog::logStdErr(code); }

StatusCode logStdErr(const Message &message, StatusCode &code) {
    return qvlog->logStdErr(message, code);
}

} // namespace qv
