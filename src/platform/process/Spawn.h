#pragma once
// Starting programs without a shell and waiting for them.
//
// `spawnProcess` starts a program from an argument vector with posix_spawnp (argv[0] is
// searched on PATH when it holds no '/'). The child gets exactly the descriptors it is
// given: its standard input, output and error are the parent descriptors named in the request
// or /dev/null, further descriptors are copied onto the numbers the request names, and every
// other descriptor is closed before the program runs. Its signal mask is empty and every
// signal has its default action. The working directory is the request's, or the caller's
// when the request names none; the environment is the process environment at the moment of
// the call (callers that change the environment serialise with their own lock).
//
// `pollForExit` asks for the child's state at once and then once per interval, at most a
// given number of times in all; a child still running after the last look is left running.
//
// Results are plain: 0 or an errno value.
// Thread-safety: every function may be called from any thread; each call works on its own
// child.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qv::process {

// Descriptor `parent` of the caller becomes descriptor `child` of the new process.
struct DescriptorMap {
    int child;
    int parent;
};

struct SpawnRequest {
    std::vector<std::string> argv;
    // Working directory of the child; empty: the caller's.
    std::string directory;
    // Parent descriptors given to the child as its standard input, output and error;
    // -1: /dev/null.
    int input = -1;
    int output = -1;
    int error = -1;
    // Further descriptors (child numbers above 2).
    std::vector<DescriptorMap> extra;
};

// Starts the program. 0 with `pid` set, or an errno value: that of the failed start (ENOENT
// for a program or directory that does not exist, EACCES, ...), EINVAL for an empty argument
// vector, an empty program name or a descriptor map that cannot be carried out (a child
// number below 3 in `extra`, the same child number twice, or a parent descriptor that an
// earlier map of the request has already replaced in the child).
int spawnProcess(const SpawnRequest &request, pid_t &pid);

struct PollLimits {
    std::chrono::milliseconds interval{250};
    long maxPolls = 28800;
};

enum class WaitOutcome {
    Exited,   // exitCode holds the exit code, or 128 + the signal number that ended it
    TimedOut, // still running after the last look; not reaped
    Failed,   // the state could not be read; error holds the errno value
};

WaitOutcome pollForExit(pid_t pid, const PollLimits &limits, int &exitCode, int &error);

} // namespace qv::process
