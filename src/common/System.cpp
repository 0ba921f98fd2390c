/*
 * Runs operating-system commands as child programs, without a shell, and waits for each one to
 * end. Every public entry point ends up in shell_command_cd, which splits the line into words and
 * passes them to shell_command_argv. That function builds a spawn request and starts the child
 * while holding the environment mutex. It then polls for the child's end and turns each outcome
 * into the exit code or -1. System::system chooses processSystem or threadSystem from
 * process_blocking_call; both run the command the same way and differ only in which flag value
 * they log as an internal error.
 */
#include "common/System.h"

#include "common/QvEnvironment.h"
#include "common/QvLog.h"
#include "common/SystemError.h"
#include "common/Trace.h"
#include "platform/process/CommandLine.h"
#include "platform/process/Spawn.h"

namespace qv {

namespace {

constexpr const char *TAG = "XPRC";

constexpr unsigned long MSG_SHELL_FAILED = 170;

// Copies exactly numBytes bytes from ptr, so the Str needs no terminator.
std::string text(const Str &s) { return std::string(s.ptr(), s.numBytes()); }

} // namespace

// Starts at 1, so commands run before the pipe pool exists take the processSystem path.
std::atomic<int> System::process_blocking_call{1};

int system(const Str &command) { return System::system(command); }

int systemInDir(const Str &command, const Str &directory) {
    return shell_command_cd(command, directory);
}

StatusCode system_with_logging(const Str &command) {
    return System::threadSystemWithLogging(command);
}

int shell_command(const Str &command) { return shell_command_cd(command, Str()); }

int shell_command_cd(const Str &command, const Str &directory) {
    Trace trc(TAG, "shell_command_cd", 4);
    trc.writeRecord("Run: %s", command.ptr());
    // Example: `ls "a b"` gives {"ls", "a b"}; an empty or all-blank line gives no words and ends
    // in -1.
    const std::vector<std::string> argv = process::splitCommandLine(text(command));
    if (argv.empty()) {
        trc.writeRecord("Command failed!  no program named");
        return -1;
    }
    // Passing -1 as output sends the child's standard output to no descriptor of the caller.
    return shell_command_argv(argv, directory, -1);
}

int shell_command_argv(const std::vector<std::string> &argv, const Str &directory, int output) {
    Trace trc(TAG, "shell_command_argv", 4);
    if (directory.numBytes() > 0)
        trc.writeRecord("Dir: %s", directory.ptr());
    process::SpawnRequest request;
    request.argv = argv;
    request.directory = text(directory);
    request.output = output;
    pid_t pid = 0;
    int rc;
    {
        // The child takes a copy of the environment as it is now.
        ScopedMutex hold(QvEnvironment::mutex);
        // rc is an errno value, 0 on success; pid is meaningful only then.
        rc = process::spawnProcess(request, pid);
    }
    if (rc != 0) {
        trc.writeRecord("Command failed!  errno=%d", rc);
        return -1;
    }
    int exitCode = -1;
    int error = 0;
    // Uses the default poll limits; on a timeout the child is left running and the caller gets -1.
    switch (process::pollForExit(pid, process::PollLimits{}, exitCode, error)) {
    case process::WaitOutcome::Exited:
        return exitCode;
    case process::WaitOutcome::TimedOut:
        trc.writeRecord("Command timed out - giving up");
        return -1;
    case process::WaitOutcome::Failed:
        trc.writeRecord("waitpid failed!  errno=%d", error);
        return -1;
    }
    // Reached only if pollForExit answers with an outcome outside the three handled above.
    return -1;
}

int System::system(const Str &command) {
    return process_blocking_call ? processSystem(command) : threadSystem(command);
}

int System::processSystem(const Str &command) {
    Trace trc(TAG, "System::processSystem", 4);
    // A mismatch is logged but not refused; the command still runs.
    if (!process_blocking_call)
        QvLog::log_internal_error(__FILE__, __LINE__);
    return shell_command(command);
}

int System::threadSystem(const Str &command) {
    Trace trc(TAG, "System::threadSystem", 4);
    if (process_blocking_call)
        QvLog::log_internal_error(__FILE__, __LINE__);
    return shell_command(command);
}

StatusCode System::threadSystemWithLogging(const Str &command) {
    const int rc = threadSystem(command);
    // A default-constructed code stands for success.
    if (rc == 0)
        return {};
    // The same catalogue message, with the command and the numeric result as inserts, both builds
    // the returned code and is logged at error severity. setIsLogged then marks the code as
    // already logged.
    StatusCode code = systemError(MSG_SHELL_FAILED, {text(command), std::to_string(rc)});
    log(Message(MSG_SHELL_FAILED, {text(command), std::to_string(rc)}), code, LOG_SEV_ERROR);
    code.setIsLogged(1);
    return code;
}

} // namespace qv
