#include "oid/MessageDisplayCommand.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qv {

namespace {

// Closes the spawn's file actions and attributes at the end of a scope.
class SpawnSetup {
  public:
    SpawnSetup() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnSetup() {
        if (ok_)
            posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t *actions() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

} // namespace

bool MessageDisplayCommand::run(unsigned long number, const std::vector<std::string> &words) {
    std::vector<std::string> args;
    args.emplace_back(PROGRAM);
    args.push_back(std::to_string(number));
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (!setup.ok())
        return false;
    if (posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1) != 0)
        return false;

    pid_t pid = 0;
    if (posix_spawnp(&pid, PROGRAM, setup.actions(), nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace qv
