#pragma once
// PipeServer: the process-wide pool of pipes that the server hands to the programs it starts.
//
// The pool has MAX_PIPES slots (set once at program start with setMaxNumPipes, before the
// pool exists). getUnnamedPipe takes a free slot and makes a new pipe in it; both ends are
// close-on-exec, so that no program started meanwhile by any thread holds them: a program
// gets an end only when its start names it as one of its descriptors
// (platform/process/Spawn.h). The pool owns the two ends of a slot until releaseUnnamedPipe
// closes them and frees the slot; callers do not close them themselves. Named pipes are not
// provided: asking for one fails.
//
// Creating the pool (startUp, or the first request) also ends the start-up mode of the
// command runners (System::process_blocking_call becomes 0); shutdown sets it again. The pool
// lives until the process ends.
//
// Thread-safety: every operation may be called from any thread. Creating the pool, finding a
// slot and releasing one run under usage_mutex; a pipe is made outside it, in a slot already
// marked in use.

#include "common/MutualExclusion.h"
#include "common/StatusCode.h"
#include "common/Str.h"

#include <vector>

namespace qv {

// The server's name; set by the server's start-up before the pool is created, null in
// processes that have none. Not owned.
extern Str *svr_name_str;

class PipeServer {
  public:
    // Sets the number of slots of a pool made later and returns it.
    static int setMaxNumPipes(int count);
    // Creates the pool unless it exists. DPA_E_QVE_SYS_ERR when it cannot be made (a size of
    // 0 is also logged as an internal error); a later call tries again.
    static StatusCode startUp();
    // Hands out a new pipe: its read and write ends. With no free slot, or when the pipe
    // cannot be made (message 631, logged), the server error is logged and returned.
    static StatusCode getUnnamedPipe(int &readHandle, int &writeHandle);
    // Gives back the pipe whose read end is readHandle: closes both ends (also the
    // descriptors given when they are not -1 and not the ends themselves) and frees the slot.
    // A handle of no slot, or a call before the pool exists, changes nothing.
    static void releaseUnnamedPipe(int readHandle, int readDescriptor, int writeDescriptor);
    // Always fails with DPA_E_ISO_SER_RES_LIM_EXC after logging the server error.
    static StatusCode getNamedPipe(Str &name, int &slot);
    // Logs the server error when the pool exists; nothing else.
    static void releaseNamedPipe(int slot);
    // Sets ok_to_delete; called once the server runs.
    static void okToDelete();
    // Closes every descriptor recorded for a slot and clears it.
    static void closeAll();
    // Back to start-up mode for the command runners; the pool stays.
    static void shutdown();

    static int MAX_PIPES;
    // The common beginning of the pool's pipe names.
    static Str base_dir;
    static MutualExclusion usage_mutex;
    static PipeServer *pointer_to_me;
    static int ok_to_delete;

  private:
    struct Slot {
        Str name;
        int descriptor = -1;
        int readHandle = -1;
        int writeHandle = -1;
        int inUse = 0;
    };

    PipeServer() = default;
    // Creates and initialises the pool under usage_mutex unless it exists.
    static StatusCode instance(PipeServer *&pool);
    bool initialise();

    std::vector<Slot> slots_;
};

} // namespace qv
