/*
 * Defines the cleanup mutex and the single monitor, both initialized at compile time.
 */
#include "common/MemoryMonitor.h"

namespace qv {

constinit MutualExclusion MemoryMonitor::cleanup_mutex;
constinit MemoryMonitor mem_mon;

} // namespace qv
