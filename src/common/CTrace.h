#pragma once
// The light tracer of the portable communication and utility classes shared with the client
// programs.
//
// It does not use trace files: it appends plain text lines to trace.log and error.log in the
// workspace directory (QVBASE), under the control of that directory's trace.cfg, read once when
// the tracer is first used. A scope names the function and its four-character component tag;
// it is enabled when the "enabled" switch is on and its tag matches one of the enabled groups
// ('?' in a group matches any character). An enabled scope writes an entry line ("> " and the
// function) when it opens and an exit line ("< " and the function) when it ends, while the
// "log-functions" switch is on. Lines are indented by one blank per enabled scope open anywhere
// in the process (at most 20).
//
// Line layout: "MM/DD/YYYY hh:mm:ss TAG", the indentation, the text and a line end.
//
// The switches (`traceflags`, bits below) say what callers write: they test the bits before
// writeComment, writeValue and writeBuffer, which do not test them themselves. writeError
// always writes to error.log and copies its text into trace.log when the scope is enabled and
// "log-errors" is on. Without a workspace directory nothing is written anywhere.
//
// The tag and function name must outlive the scope (string literals). Thread-safety: any thread
// may trace; each line is written whole under the tracer's lock.

namespace qv {

class CTrace {
  public:
    enum INTEGER_FORMAT { DECIMAL = 0, HEXADECIMAL = 1 };

    // The bits of traceflags and their keys in trace.cfg.
    static constexpr unsigned long kEnabled = 0x01;           // enabled
    static constexpr unsigned long kLogErrors = 0x02;         // log-errors
    static constexpr unsigned long kLogFunctions = 0x04;      // log-functions
    static constexpr unsigned long kLogComments = 0x08;       // log-comments
    static constexpr unsigned long kLogVariables = 0x10;      // log-variables
    static constexpr unsigned long kLogBuffers = 0x20;        // log-buffers
    static constexpr unsigned long kLogCommunications = 0x40; // log-communications
    static constexpr int kMaxIndent = 20;

    CTrace(const char *tag, const char *function);
    ~CTrace();
    CTrace(const CTrace &) = delete;
    CTrace &operator=(const CTrace &) = delete;

    // The scope's tag is enabled (decided when it opened).
    bool isEnabled() const { return enabled_ != 0; }

    void writeComment(const char *text);
    void writeValue(const char *name, const char *value);
    // "name -1" in decimal; in hexadecimal "name 0x" and the digits (a negative number that
    // fits 32 bits shows its 32-bit form).
    void writeValue(const char *name, long value, INTEGER_FORMAT format = DECIMAL);
    void writeValue(const char *name, unsigned long value, INTEGER_FORMAT format = DECIMAL);
    void writeValue(const char *name, int value, INTEGER_FORMAT format = DECIMAL);
    void writeValue(const char *name, short value, INTEGER_FORMAT format = DECIMAL);
    void writeValue(const char *name, unsigned int value, INTEGER_FORMAT format = DECIMAL);
    void writeValue(const char *name, unsigned short value, INTEGER_FORMAT format = DECIMAL);
    // An empty text writes nothing.
    void writeError(const char *text);
    // A labelled hex dump to trace.log; a null buffer is shown as a zero-length buffer.
    void writeBuffer(const char *label, const char *buffer, unsigned long length);

    // Replaces the path of trace.log.
    static void setTraceLog(const char *path);
    // Takes DIRECTORY as the workspace (its trace.cfg, trace.log and error.log) and reads the
    // configuration again; the switches are rebuilt from scratch. An empty directory means none.
    static void useWorkspace(const char *directory);

    // The switches of trace.cfg; 0 (all off) until the configuration has been read.
    static unsigned long traceflags;

  private:
    bool isTraceGroupEnabled() const;
    void write(bool toErrorLog, const char *text) const;

    int enabled_ = 0;
    const char *function_;
    const char *tag_;
};

} // namespace qv
