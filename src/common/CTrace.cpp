#include "common/CTrace.h"

// The configuration and the log files of the light tracer are not in place yet; with every
// switch off no scope is enabled and nothing is written.

namespace qv {

unsigned long CTrace::traceflags = 0;

CTrace::CTrace(const char *tag, const char *function) : function_(function), tag_(tag) {}
CTrace::~CTrace() = default;
void CTrace::writeComment(const char *) {}
void CTrace::writeValue(const char *, const char *) {}
void CTrace::writeValue(const char *, long, INTEGER_FORMAT) {}
void CTrace::writeError(const char *) {}

} // namespace qv
