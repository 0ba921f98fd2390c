/*
 * Registers the calling thread's object and user with QvLog for the lifetime of a RegisterLogging,
 * and unregisters them on destruction. The user shown is the identity cut at its first '@'.
 */
#include "common/RegisterLogging.h"

#include "common/QvLog.h"
#include "common/RecordClock.h"
#include "common/Trace.h"

#include <cstring>
#include <string>

namespace qv {

RegisterLogging::RegisterLogging(const Str &objectName, const Str &callerIdentity)
    : thread_(RecordClock::threadId()) {
    Trace trc("XDPO", "RegisterLogging::doRegisterLogging()", 4);
    Str object(objectName);
    Str user = userNameForLogging(callerIdentity);
    trc.writeRecord("User name for logging= %s", user.ptr());
    QvLog::registerObject(thread_, object, user);
}

RegisterLogging::~RegisterLogging() { QvLog::unregisterObject(thread_); }

Str RegisterLogging::userNameForLogging(const Str &identity) {
    const char *text = identity.ptr();
    const char *at = std::strchr(text, '@');
    // "user@host" gives "user"; an identity with no '@', or one starting with '@', is returned
    // unchanged.
    if (at == nullptr || at == text)
        return identity;
    return Str(std::string(text, static_cast<std::size_t>(at - text)).c_str());
}

} // namespace qv
