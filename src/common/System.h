#pragma once
// Running commands of the operating system and waiting for them.
//
// Every command is started as a program of its own, never through a shell: the command line
// is split into words (platform/process/CommandLine.h: blanks separate, double quotes group,
// backslashes escape only quotes) and the first word is the program, searched on PATH when it
// holds no '/'. Characters that a shell would act on (';', '|', '$(...)', backquotes,
// redirections) reach the program as they are. The program's standard streams are /dev/null
// and it inherits no other descriptor of the server.
//
// A command is looked at once when it has started and then every 250 ms; a command still
// running after 28800 looks (about two hours) is given up: the result is -1 and the program
// is left running.
//
// `System::system` runs commands the same way before, during and after the life of the pipe
// pool; the flag `System::process_blocking_call` only tells which of the two entry points
// applies (1 before the pool has started and after it has shut down).
//
// Thread-safety: every function may be called from any thread; each call waits for its own
// program. Starting a program takes the environment lock briefly (the program receives the
// environment of that moment).

#include "common/StatusCode.h"
#include "common/Str.h"

#include <atomic>
#include <string>
#include <vector>

namespace qv {

// System::system(command).
int system(const Str &command);
// shell_command_cd(command, directory).
int systemInDir(const Str &command, const Str &directory);
// System::threadSystemWithLogging(command).
StatusCode system_with_logging(const Str &command);

// shell_command_cd(command, empty directory).
int shell_command(const Str &command);
// Runs the command line in directory (the server's working directory when empty) and waits
// for it. The exit code (128 + the signal number for a program killed by a signal), or -1
// when the line holds no program, the program cannot be started, its state cannot be read
// or it runs too long.
int shell_command_cd(const Str &command, const Str &directory);
// The same for an argument vector that the caller has already made, with the program's
// standard output going to descriptor output (-1: /dev/null).
int shell_command_argv(const std::vector<std::string> &argv, const Str &directory, int output);

class System {
  public:
    // 1 while the pipe pool is not running (start-up and shutdown), 0 while it runs.
    static std::atomic<int> process_blocking_call;

    // processSystem while process_blocking_call is set, else threadSystem.
    static int system(const Str &command);
    // The entry point before the pipe pool starts; logs an internal error when called while
    // it runs, and runs the command all the same.
    static int processSystem(const Str &command);
    // The entry point while the pipe pool runs; logs an internal error when called outside
    // that time, and runs the command all the same.
    static int threadSystem(const Str &command);
    // threadSystem; a non-zero result gives DPA_E_QVE_SYS_ERR with message 170 (the command
    // and the result), logged once.
    static StatusCode threadSystemWithLogging(const Str &command);
};

} // namespace qv
