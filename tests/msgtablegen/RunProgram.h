#pragma once
// Runs a built program the way the build runs it (argument vector, no shell) and collects its
// exit code and both output streams. The child's environment is the test's own, less
// SOURCE_DATE_EPOCH, plus the variables given. Output goes through files in a TempDir.

#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace qv::test {

struct ProgramRun {
    int exitCode = -1; // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

inline ProgramRun runProgram(const TempDir &tmp, const std::string &program,
                             const std::vector<std::string> &args,
                             const std::map<std::string, std::string> &env = {}) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0)
            envStore.emplace_back(*e);
    }
    for (const auto &[name, value] : env)
        envStore.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outFile = tmp.file(".run.out");
    const std::string errFile = tmp.file(".run.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ProgramRun run;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = TempDir::read(outFile);
    run.err = TempDir::read(errFile);
    return run;
}

} // namespace qv::test
