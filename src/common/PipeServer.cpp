/*
 * Keeps one lazily created pool of slots, each recording a pipe handed out, with usage_mutex
 * guarding creation and every slot change. instance creates and initialises the pool on first use.
 * getUnnamedPipe reserves a slot under the mutex, makes the pipe outside it and then stores the
 * ends, and releaseUnnamedPipe finds the slot by its read end, closes both ends and frees it.
 * Named-pipe requests only log the server error, and initialise and shutdown switch
 * System::process_blocking_call.
 */
#include "common/PipeServer.h"

#include "common/QvLog.h"
#include "common/System.h"
#include "common/Trace.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qv {

namespace {

constexpr const char *TAG = "XPRC";

constexpr unsigned long MSG_SYSTEM_FUNCTION = 631;

// Stores the server error in out and logs it, so that the caller can both record and return it.
void logServerError(const char *file, int line, StatusCode &out) {
    out = QvLog::set_server_error(file, line);
    log(out);
}

} // namespace

constinit Str *svr_name_str = nullptr;

int PipeServer::MAX_PIPES = 0;
Str PipeServer::base_dir;
constinit MutualExclusion PipeServer::usage_mutex;
PipeServer *PipeServer::pointer_to_me = nullptr;
int PipeServer::ok_to_delete = 0;

int PipeServer::setMaxNumPipes(int count) {
    MAX_PIPES = count;
    return MAX_PIPES;
}

bool PipeServer::initialise() {
    Trace trc(TAG, "PipeServer::initialise", 4);
    // A size never set (0) or a negative one fails here; instance then deletes the pool and
    // returns DPA_E_QVE_SYS_ERR, and a later call tries again.
    if (MAX_PIPES <= 0) {
        QvLog::log_internal_error(__FILE__, __LINE__);
        return false;
    }
    // Each slot name is "ubont_", the server name when one is set, "_" and then the slot number i
    // + 1.
    base_dir = "ubont_";
    if (svr_name_str)
        base_dir += *svr_name_str;
    base_dir += "_";
    trc.writeRecord("base_dir=%s", base_dir.ptr());
    slots_.resize(static_cast<std::size_t>(MAX_PIPES));
    for (int i = 0; i < MAX_PIPES; ++i) {
        Slot &slot = slots_[static_cast<std::size_t>(i)];
        slot.name = base_dir;
        slot.name.append(i + 1);
    }
    System::process_blocking_call = 0;
    return true;
}

StatusCode PipeServer::instance(PipeServer *&pool) {
    ScopedMutex hold(usage_mutex);
    // The check, creation and publication of pointer_to_me all happen under usage_mutex, so two
    // first callers cannot both create a pool.
    if (!pointer_to_me) {
        auto *created = new PipeServer;
        if (!created->initialise()) {
            delete created;
            return DPA_E_QVE_SYS_ERR;
        }
        pointer_to_me = created;
    }
    pool = pointer_to_me;
    return {};
}

StatusCode PipeServer::startUp() {
    Trace trc(TAG, "PipeServer::startUp", 4);
    PipeServer *pool = nullptr;
    return instance(pool);
}

StatusCode PipeServer::getUnnamedPipe(int &readHandle, int &writeHandle) {
    Trace trc(TAG, "PipeServer::getUnnamedPipe", 4);
    PipeServer *pool = nullptr;
    if (StatusCode status = instance(pool); status.isNotSuccess())
        return status;

    Slot *slot = nullptr;
    int index = 0;
    {
        ScopedMutex hold(usage_mutex);
        // The slot is marked in use before the mutex is released, so a concurrent caller cannot
        // take it while pipe2 runs outside the lock; index counts skipped slots only for the
        // trace.
        for (Slot &candidate : pool->slots_) {
            if (!candidate.inUse) {
                candidate.inUse = 1;
                slot = &candidate;
                break;
            }
            ++index;
        }
    }
    StatusCode error;
    if (!slot) {
        logServerError(__FILE__, __LINE__, error);
        return error;
    }

    int ends[2];
    // O_CLOEXEC is set as the pipe is created, so there is no moment in which a program started by
    // another thread could inherit the ends.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        const int err = errno;
        log(Message(MSG_SYSTEM_FUNCTION, {"pipe2", std::to_string(err)}), SC_NULL_NC,
            LOG_SEV_ERROR);
        {
            ScopedMutex hold(usage_mutex);
            // Frees the reserved slot again, so a failed pipe2 does not leave the slot taken.
            slot->inUse = 0;
        }
        logServerError(__FILE__, __LINE__, error);
        return error;
    }
    {
        ScopedMutex hold(usage_mutex);
        slot->readHandle = ends[0];
        slot->writeHandle = ends[1];
    }
    readHandle = ends[0];
    writeHandle = ends[1];
    trc.writeRecord("Returning pipe handles saved in slot %d", index);
    return {};
}

void PipeServer::releaseUnnamedPipe(int readHandle, int readDescriptor, int writeDescriptor) {
    Trace trc(TAG, "PipeServer::releaseUnnamedPipe", 4);
    ScopedMutex hold(usage_mutex);
    // A slot reserved but not yet filled still has -1 as its read end; refusing negative handles
    // keeps this call from closing and freeing such a slot.
    if (!pointer_to_me || readHandle < 0)
        return;
    for (Slot &slot : pointer_to_me->slots_) {
        if (!slot.inUse || slot.readHandle != readHandle)
            continue;
        // A caller's descriptor is closed only when it differs from the pool's end, so that the
        // same descriptor is not closed twice; the end is then reset to -1.
        const auto closeEnd = [](int &handle, int descriptor) {
            if (descriptor >= 0 && descriptor != handle)
                ::close(descriptor);
            if (handle >= 0)
                ::close(handle);
            handle = -1;
        };
        closeEnd(slot.readHandle, readDescriptor);
        closeEnd(slot.writeHandle, writeDescriptor);
        slot.descriptor = -1;
        slot.inUse = 0;
        return;
    }
}

StatusCode PipeServer::getNamedPipe(Str & /*name*/, int & /*slot*/) {
    Trace trc(TAG, "PipeServer::getNamedPipe", 4);
    PipeServer *pool = nullptr;
    if (StatusCode status = instance(pool); status.isNotSuccess())
        return status;
    StatusCode error;
    logServerError(__FILE__, __LINE__, error);
    // The pool is still created first, so this call can also fail with the status of instance.
    return DPA_E_ISO_SER_RES_LIM_EXC;
}

void PipeServer::releaseNamedPipe(int /*slot*/) {
    bool exists;
    {
        ScopedMutex hold(usage_mutex);
        exists = pointer_to_me != nullptr;
    }
    if (exists) {
        StatusCode error;
        logServerError(__FILE__, __LINE__, error);
    }
}

void PipeServer::okToDelete() { ok_to_delete = 1; }

void PipeServer::closeAll() {
    ScopedMutex hold(usage_mutex);
    if (!pointer_to_me)
        return;
    for (Slot &slot : pointer_to_me->slots_) {
        // Only descriptor is closed; the pipe ends in readHandle and writeHandle stay open and the
        // slots stay in use.
        if (slot.descriptor >= 0)
            ::close(slot.descriptor);
        slot.descriptor = -1;
    }
}

void PipeServer::shutdown() { System::process_blocking_call = 1; }

} // namespace qv
