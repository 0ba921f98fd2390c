/*
 * Starts a program with posix_spawn from owned argument and environment strings, and redirects its
 * three standard streams. It then waits for the child and reads back the files its output went to.
 * The returned ProgramRun records whether the start succeeded, the exit code and both streams.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char **environ;

namespace qv::test {

namespace {

// The pointers point into the strings of WORDS, so WORDS must outlive them and must not be resized
// meanwhile. The list ends with the null that the spawn call expects.
std::vector<char *> pointersOf(std::vector<std::string> &words) {
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProgramRun runProgram(const TempDir &tmp, const std::string &program,
                      const std::vector<std::string> &args, const EnvironmentChanges &env) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv = pointersOf(argStore);

    std::vector<std::string> envStore;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // An inherited entry named in the changes is dropped, whether the change sets or removes
        // it. An entry without '=' is compared whole, because find gives npos.
        if (env.count(entry.substr(0, entry.find('='))) == 0)
            envStore.push_back(entry);
    }
    for (const auto &[name, value] : env)
        if (value)
            envStore.push_back(name + "=" + *value);
    std::vector<char *> envp = pointersOf(envStore);

    const std::string outFile = tmp.file(".run.out");
    const std::string errFile = tmp.file(".run.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input from /dev/null keeps the child from reading the test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ProgramRun run;
    pid_t pid = 0;
    // PROGRAM is taken as a path; posix_spawn does not search PATH.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    run.started = true;
    int status = 0;
    // waitpid is retried after a signal interrupts it. Any other failure returns with started true
    // and no output collected.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    // A child ended by a signal keeps exitCode at -1.
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = TempDir::read(outFile);
    run.err = TempDir::read(errFile);
    return run;
}

} // namespace qv::test
