/*
 * Runs a helper program, whose path is QV_TEST_CHILD, through the command runners of System and
 * the spawn layer, and checks exit codes, working directory, argument passing, inherited
 * descriptors and environment. The first word tells the child what to do: exit with a code, end by
 * a signal, sleep, or write its directory, arguments, descriptors or an environment value to a
 * file. quoted and commandLine build lines that the runners split back into the same words, and
 * the child's output files live in a TempDir. The logging tests set System::process_blocking_call,
 * restore it, and read what RecordingLog recorded.
 */
#include "common/System.h"

#include "common/QvEnvironment.h"
#include "platform/process/Spawn.h"
#include "support/TempDir.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string CHILD = QV_TEST_CHILD;

// One word of a command line, quoted so that splitting gives it back unchanged.
std::string quoted(const std::string &word) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(2 * backslashes + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

Str commandLine(const std::vector<std::string> &words) {
    std::string line = quoted(CHILD);
    for (const std::string &word : words)
        line += " " + quoted(word);
    return Str(line.c_str());
}

// Only parts ended by a NUL are kept, so anything after the last NUL is dropped; an empty argument
// gives an empty part between two NULs.
std::vector<std::string> splitAtNul(const std::string &content) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : content) {
        if (c == '\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    return parts;
}

using CommandRunner = TempDirTest;

TEST(ShellCommand, AnswersTheExitCode) {
    struct Case {
        Str command;
        int result;
    };
    // A child ended by a signal answers 128 plus its number. A program that cannot be found by
    // path or on the search path, and a blank line, both give -1.
    const Case cases[] = {
        {commandLine({"exit", "0"}), 0},
        {commandLine({"exit", "3"}), 3},
        {commandLine({"signal", "9"}), 128 + SIGKILL},
        {Str("/no/such/program arg"), -1},
        {Str("no-such-program-on-the-path"), -1},
        {Str("   "), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shell_command(c.command), c.result) << c.command.ptr();
}

TEST_F(CommandRunner, CommandRunsInTheDirectoryGiven) {
    const std::string out = tmp.file("cwd.txt");
    // An empty directory runs the child in the current directory.
    EXPECT_EQ(shell_command_cd(commandLine({"cwd", out}), Str(tmp.path().c_str())), 0);
    EXPECT_EQ(TempDir::read(out), tmp.path().string());

    EXPECT_EQ(systemInDir(commandLine({"cwd", out}), Str()), 0);
    EXPECT_EQ(TempDir::read(out), fs::current_path().string());

    // A directory that does not exist makes the call answer -1 instead of running elsewhere.
    EXPECT_EQ(shell_command_cd(commandLine({"exit", "0"}), Str(tmp.file("missing").c_str())), -1);
}

// A command line is split into words and nothing in it is run but its program: characters
// that a shell acts on reach the program as they stand.
TEST_F(CommandRunner, ArgumentsReachTheProgramLiterally) {
    const std::string out = tmp.file("args.bin");
    const std::string marker = tmp.file("ran");
    const std::vector<std::string> arguments = {
        "a;b",
        "; touch " + marker,
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "it's",
        "say \"hi\"",
        "x > " + tmp.file("redirected"),
        "| touch " + marker,
        "$HOME",
        "",
        "back\\slash\\",
    };
    std::vector<std::string> words = {"args", out};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(qv::system(commandLine(words)), 0);
    EXPECT_EQ(splitAtNul(TempDir::read(out)), arguments);
    // No marker file and no redirect target show that nothing in the arguments reached a shell.
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(tmp.file("redirected")));
}

// The program's standard streams are /dev/null and it holds no other descriptor of ours, not
// even one opened without close-on-exec.
TEST_F(CommandRunner, ProgramGetsOnlyItsStandardStreams) {
    // leaky is opened without O_CLOEXEC, so if it reached the child it would show in the list;
    // output is handed to the child as its descriptor 1.
    const int leaky = ::open(tmp.write("open.txt", "x").c_str(), O_RDONLY);
    ASSERT_GE(leaky, 0);
    const int output = ::open(tmp.file("fds.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(output, 0);
    EXPECT_EQ(shell_command_argv({CHILD, "fds"}, Str(), output), 0);
    ::close(output);
    ::close(leaky);
    // The child writes each open descriptor with its target, so only 0, 1 and 2 may appear.
    EXPECT_EQ(TempDir::read(tmp.file("fds.txt")),
              "0 /dev/null\n1 " + tmp.file("fds.txt") + "\n2 /dev/null\nend\n");
}

TEST_F(CommandRunner, ProgramReceivesTheEnvironmentSetBeforeItsStart) {
    const std::string out = tmp.file("env.txt");
    // The value is set in this process before the run and arrives with its blank as one string; it
    // is unset afterwards so later tests do not see it.
    ASSERT_TRUE(QvEnvironment::setEnvValue(Str("QV_TEST_CHILD_VALUE"), Str("a b")).isSuccess());
    EXPECT_EQ(shell_command(commandLine({"env", "QV_TEST_CHILD_VALUE", out})), 0);
    EXPECT_EQ(TempDir::read(out), "a b");
    ::unsetenv("QV_TEST_CHILD_VALUE");
}

TEST(ShellCommand, ProgramStillRunningAfterTheLastLookIsGivenUp) {
    process::SpawnRequest request;
    request.argv = {CHILD, "sleep", "10000"};
    pid_t pid = 0;
    ASSERT_EQ(process::spawnProcess(request, pid), 0);
    int exitCode = -7;
    int error = 0;
    // With limits of 10 ms and 3 the poll gives up while the child still sleeps, and TimedOut
    // leaves exitCode untouched.
    const process::PollLimits limits{std::chrono::milliseconds(10), 3};
    EXPECT_EQ(process::pollForExit(pid, limits, exitCode, error), process::WaitOutcome::TimedOut);
    EXPECT_EQ(exitCode, -7);
    // Left running: it is still there to be ended.
    EXPECT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

TEST(ShellCommand, DescriptorMapsThatCannotBeCarriedOutAreRefused) {
    struct Case {
        process::SpawnRequest request;
        int result;
    };
    // Each request must be refused with EINVAL: no argv, an extra mapping with a low descriptor,
    // an output of 0 that would copy descriptor 0 after it is already /dev/null, and two mappings
    // for descriptor 4.
    process::SpawnRequest empty;
    process::SpawnRequest lowExtra;
    lowExtra.argv = {CHILD, "exit", "0"};
    lowExtra.extra = {{2, 5}};
    process::SpawnRequest overwritten;
    overwritten.argv = {CHILD, "exit", "0"};
    overwritten.output = 0; // child 0 is /dev/null by the time child 1 would copy it
    process::SpawnRequest twice;
    twice.argv = {CHILD, "exit", "0"};
    twice.extra = {{4, 1}, {4, 2}};
    const Case cases[] = {
        {empty, EINVAL}, {lowExtra, EINVAL}, {overwritten, EINVAL}, {twice, EINVAL}};
    for (const Case &c : cases) {
        pid_t pid = 0;
        EXPECT_EQ(process::spawnProcess(c.request, pid), c.result);
    }
}

TEST(System, LoggedCommandFailureCarriesTheCommandAndItsResult) {
    RecordingLog recorder;
    const Str failing = commandLine({"exit", "3"});
    // With the flag at 0 the failing run logs message 170 with the command and the exit code, and
    // the successful run logs nothing, so there is exactly one record.
    const int before = System::process_blocking_call;
    System::process_blocking_call = 0;
    StatusCode status = system_with_logging(failing);
    EXPECT_TRUE(system_with_logging(commandLine({"exit", "0"})).isSuccess());
    System::process_blocking_call = before;

    EXPECT_EQ(status, DPA_E_QVE_SYS_ERR);
    EXPECT_TRUE(status.isLogged());
    EXPECT_EQ(status.getAlternateMsgNumber(), 170UL);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 170UL);
    EXPECT_EQ(recorder.records[0].inserts, (std::vector<std::string>{failing.ptr(), "3"}));
    EXPECT_EQ(recorder.records[0].severity, LOG_SEV_ERROR);
}

TEST(System, EntryPointUsedOutOfItsTimeLogsAnInternalErrorAndStillRuns) {
    RecordingLog recorder;
    const int before = System::process_blocking_call;
    System::process_blocking_call = 1;
    // All four calls still answer their child's exit code whichever flag is set; the two calls
    // that do not match the flag each log message 69.
    EXPECT_EQ(System::threadSystem(commandLine({"exit", "4"})), 4);
    EXPECT_EQ(System::system(commandLine({"exit", "5"})), 5);
    System::process_blocking_call = 0;
    EXPECT_EQ(System::processSystem(commandLine({"exit", "6"})), 6);
    EXPECT_EQ(System::system(commandLine({"exit", "7"})), 7);
    // The flag is restored so later tests see the value they started with.
    System::process_blocking_call = before;

    ASSERT_EQ(recorder.records.size(), 2U);
    EXPECT_EQ(recorder.records[0].number, 69UL);
    EXPECT_EQ(recorder.records[1].number, 69UL);
}

} // namespace
} // namespace qv::test
