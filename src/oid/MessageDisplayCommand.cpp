/*
 * Builds the arguments PROGRAM, the number in decimal, then the words, and hands them to
 * spawnProcess with this process's output and error. waitpid is retried after signal
 * interruptions, and its status is ignored.
 */
#include "oid/MessageDisplayCommand.h"

#include "platform/process/Spawn.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {

bool MessageDisplayCommand::run(unsigned long number, const std::vector<std::string> &words) {
    process::SpawnRequest request;
    request.argv.emplace_back(PROGRAM);
    request.argv.push_back(std::to_string(number));
    request.argv.insert(request.argv.end(), words.begin(), words.end());
    request.output = STDOUT_FILENO;
    request.error = STDERR_FILENO;
    pid_t pid = 0;
    if (process::spawnProcess(request, pid) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace qv
