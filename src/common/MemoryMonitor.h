#pragma once
// MemoryMonitor: answers the print database's question whether memory is low. Memory is
// never reported low: allocation failures surface as std::bad_alloc instead (NewDbg.h).
//
// One instance, `mem_mon`. The print database asks under `cleanup_mutex`.
// Thread-safety: isLowOnMemory may be called from any thread.

#include "common/MutualExclusion.h"

namespace qv {

class MemoryMonitor {
  public:
    // Always 0.
    int isLowOnMemory() const { return 0; }

    static MutualExclusion cleanup_mutex;
};

extern MemoryMonitor mem_mon;

} // namespace qv
