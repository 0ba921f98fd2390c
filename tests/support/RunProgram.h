#pragma once
// Runs a built program the way the build runs it (argument vector, no shell, no search on
// PATH), waits for it and collects its exit code and both output streams. Its standard input
// is /dev/null; its output and error go through files in a TempDir. The child's environment
// is the test's own with the given changes. Not thread-safe: it reads the process environment.

#include "support/TempDir.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// Changes to a child's environment: a value sets the variable, nothing removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ProgramRun {
    bool started = false; // false when the program could not be started
    int exitCode = -1;    // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

ProgramRun runProgram(const TempDir &tmp, const std::string &program,
                      const std::vector<std::string> &args, const EnvironmentChanges &env = {});

} // namespace qv::test
