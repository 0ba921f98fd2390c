#pragma once
// The light tracer of the portable communication and utility classes shared with the client
// programs. A scope names the function and its four-character component tag; whether anything
// is written is decided by process-wide switches read once from the workspace's trace.cfg.
// The tag and function name must outlive the scope (string literals).

namespace qv {

class CTrace {
  public:
    enum INTEGER_FORMAT { DECIMAL = 0, HEXADECIMAL = 1 };

    CTrace(const char *tag, const char *function);
    ~CTrace();
    CTrace(const CTrace &) = delete;
    CTrace &operator=(const CTrace &) = delete;

    void writeComment(const char *text);
    void writeValue(const char *name, const char *value);
    void writeValue(const char *name, long value, INTEGER_FORMAT format = DECIMAL);
    void writeError(const char *text);

    // The switches of trace.cfg; 0 (all off) until the configuration has been read.
    static unsigned long traceflags;

  private:
    int enabled_ = 0;
    const char *function_;
    const char *tag_;
};

} // namespace qv
