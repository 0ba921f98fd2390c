/*
 * Counts each permanent thread under ptc_mutex when it starts and gives its place back when the
 * object is deleted. A start that takes the count past PERMANENT_THREAD_LIMIT is refused with a
 * busy status naming this server and the limit.
 */
#include "common/PermanentThreadObject.h"

#include "common/QvEnvironment.h"
#include "common/Trace.h"

#include <string>

namespace qv {

namespace {

constexpr const char *TAG = "XTHR";

constexpr unsigned long MSG_THREAD_LIMIT_REACHED = 826;

// The name of this server: the server is named after its host.
std::string serverName() {
    Str name;
    if (QvEnvironment::getStandardHostName(name).isNotSuccess())
        return std::string();
    return name.ptr();
}

} // namespace

MutualExclusion PermanentThreadObject::ptc_mutex;
int PermanentThreadObject::permanent_thread_count = 0;
// The multiplication comes first because 80 / 100 alone is 0 in integer arithmetic; a thread limit
// of 1000 gives 80000 / 100 = 800.
int PermanentThreadObject::PERMANENT_THREAD_LIMIT = QvEnvironment::getOsThreadLimit() * 80 / 100;

StatusCode PermanentThreadObject::start() {
    Trace trc(TAG, "PermanentThreadObject::start()", 4);
    int limit;
    bool refused;
    {
        ScopedMutex hold(ptc_mutex);
        // counted_ keeps a second start of the same object from counting it twice.
        if (!counted_) {
            counted_ = true;
            ++permanent_thread_count;
        }
        limit = PERMANENT_THREAD_LIMIT;
        // The count already includes this thread, so with a limit of 800 the 801st start is
        // refused, and the refused object keeps its place until it is deleted.
        refused = permanent_thread_count > limit;
    }
    if (refused) {
        trc.writeRecord("Permanent thread limit exceeded!!!");
        StatusCode busy(DPA_E_ISO_SER_SER_BUS);
        busy.setAlternateMsg(
            Message(MSG_THREAD_LIMIT_REACHED, {serverName(), std::to_string(limit)}), 1);
        busy.checkAnyError(__FILE__, __LINE__);
        return busy;
    }
    return ThreadObject::start();
}

PermanentThreadObject::~PermanentThreadObject() {
    // An object that was never started never added itself to the count, so it must not subtract.
    if (!counted_)
        return;
    ScopedMutex hold(ptc_mutex);
    --permanent_thread_count;
}

} // namespace qv
