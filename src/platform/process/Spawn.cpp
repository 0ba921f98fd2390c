#include "platform/process/Spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace qv::process {

namespace {

constexpr const char *DEV_NULL = "/dev/null";

// Owns the spawn attributes and file actions of one start.
class SpawnSetup {
  public:
    SpawnSetup() {
        actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
        attrOk_ = posix_spawnattr_init(&attr_) == 0;
    }
    ~SpawnSetup() {
        if (actionsOk_)
            posix_spawn_file_actions_destroy(&actions_);
        if (attrOk_)
            posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    bool ok() const { return actionsOk_ && attrOk_; }
    posix_spawn_file_actions_t *actions() { return &actions_; }
    posix_spawnattr_t *attr() { return &attr_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
    bool actionsOk_ = false;
    bool attrOk_ = false;
};

// Gives child descriptor CHILD the parent descriptor PARENT, or /dev/null for -1.
int mapDescriptor(posix_spawn_file_actions_t *actions, int child, int parent, int nullFlags) {
    if (parent < 0)
        return posix_spawn_file_actions_addopen(actions, child, DEV_NULL, nullFlags, 0);
    // With equal numbers the copy is still made, which clears close-on-exec in the child.
    return posix_spawn_file_actions_adddup2(actions, parent, child);
}

// The maps in the order they are carried out; EINVAL when one would read a descriptor that
// an earlier one has already replaced, or names a child number twice.
int orderedMaps(const SpawnRequest &request, std::vector<DescriptorMap> &maps) {
    maps = {{0, request.input}, {1, request.output}, {2, request.error}};
    for (const DescriptorMap &m : request.extra) {
        if (m.child < 3 || m.parent < 0)
            return EINVAL;
        maps.push_back(m);
    }
    for (std::size_t i = 0; i < maps.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (maps[j].child == maps[i].child)
                return EINVAL;
            if (maps[i].parent >= 0 && maps[j].child == maps[i].parent &&
                maps[j].parent != maps[i].parent)
                return EINVAL;
        }
    }
    return 0;
}

} // namespace

int spawnProcess(const SpawnRequest &request, pid_t &pid) {
    if (request.argv.empty() || request.argv.front().empty())
        return EINVAL;
    std::vector<DescriptorMap> maps;
    if (int rc = orderedMaps(request, maps))
        return rc;

    SpawnSetup setup;
    if (!setup.ok())
        return ENOMEM;
    posix_spawn_file_actions_t *actions = setup.actions();
    int highest = 2;
    for (const DescriptorMap &m : maps) {
        const int nullFlags = m.child == 0 ? O_RDONLY : O_WRONLY;
        if (int rc = mapDescriptor(actions, m.child, m.parent, nullFlags))
            return rc;
        highest = std::max(highest, m.child);
    }
    // Every descriptor of the server is close-on-exec; closing the rest here also keeps out
    // one that a library opened without it. Extra maps live below `highest`: what else sits
    // there is closed on exec.
    if (int rc = posix_spawn_file_actions_addclosefrom_np(actions, highest + 1))
        return rc;
    if (!request.directory.empty()) {
        if (int rc = posix_spawn_file_actions_addchdir_np(actions, request.directory.c_str()))
            return rc;
    }

    posix_spawnattr_t *attr = setup.attr();
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (int rc = posix_spawnattr_setsigmask(attr, &none))
        return rc;
    if (int rc = posix_spawnattr_setsigdefault(attr, &all))
        return rc;
    if (int rc = posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
        return rc;

    std::vector<char *> argv;
    argv.reserve(request.argv.size() + 1);
    for (const std::string &word : request.argv)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(&pid, argv[0], actions, attr, argv.data(), environ);
}

WaitOutcome pollForExit(pid_t pid, const PollLimits &limits, int &exitCode, int &error) {
    for (long poll = 1;; ++poll) {
        int status = 0;
        pid_t got;
        do {
            got = waitpid(pid, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            error = errno;
            return WaitOutcome::Failed;
        }
        if (got == pid) {
            // Without WUNTRACED a reported child has either exited or been killed.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return WaitOutcome::Exited;
        }
        if (poll >= limits.maxPolls)
            return WaitOutcome::TimedOut;
        std::this_thread::sleep_for(limits.interval);
    }
}

} // namespace qv::process
