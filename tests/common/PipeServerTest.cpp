/*
 * Tests the process-wide pool of unnamed pipes that PipeServer hands out for starting programs.
 * The pool is made once: setMaxNumPipes only matters before startUp first creates it, and
 * pointer_to_me shows whether it exists. startUp clears System::process_blocking_call, a failed
 * startUp leaves it at 1, and shutdown sets it back to 1. A child program that lists its open
 * descriptors shows which pipe ends a started program receives.
 */
#include "common/PipeServer.h"

#include "common/System.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qv::test {
namespace {

const std::string CHILD = QV_TEST_CHILD;

// True when the descriptor is marked close-on-exec, so a spawned program would not inherit it.
bool closeOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// Reads from fd until the text ends with "end\n".
std::string readListing(int fd) {
    std::string text;
    char buffer[256];
    // Stops early when read returns end of file or an error, giving back whatever arrived.
    while (text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Every test here may find the pool made by an earlier test of the same process; the pool
// always has two slots, and each test gives back what it takes.
void startPoolOfTwo() {
    // The size can only be chosen while no pool exists yet.
    if (!PipeServer::pointer_to_me)
        PipeServer::setMaxNumPipes(2);
    ASSERT_TRUE(PipeServer::startUp().isSuccess());
    ASSERT_EQ(PipeServer::MAX_PIPES, 2);
}

TEST(PipeServer, PoolOfNoSlotsCannotBeMade) {
    if (PipeServer::pointer_to_me)
        GTEST_SKIP() << "the pool of this process exists already";
    RecordingLog recorder;
    PipeServer::setMaxNumPipes(0);
    // A pool of zero slots is refused, no pool is kept and the flag stays 1, with one log record.
    EXPECT_EQ(PipeServer::startUp(), DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(PipeServer::pointer_to_me, nullptr);
    EXPECT_EQ(System::process_blocking_call, 1);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 69UL);
}

TEST(PipeServer, SlotsAreHandedOutUntilThePoolIsFullAndReused) {
    startPoolOfTwo();
    EXPECT_EQ(System::process_blocking_call, 0);
    RecordingLog recorder;
    int r1 = -1, w1 = -1, r2 = -1, w2 = -1, r3 = -1, w3 = -1;
    ASSERT_TRUE(PipeServer::getUnnamedPipe(r1, w1).isSuccess());
    ASSERT_TRUE(PipeServer::getUnnamedPipe(r2, w2).isSuccess());
    for (int fd : {r1, w1, r2, w2})
        EXPECT_TRUE(closeOnExec(fd)) << fd;

    // Both slots are taken, so the third request fails, leaves r3 untouched and logs once.
    StatusCode full = PipeServer::getUnnamedPipe(r3, w3);
    EXPECT_EQ(full, DPA_E_ISO_SER_UNC_SER_ERR);
    EXPECT_EQ(full.getAlternateMsgNumber(), 864UL);
    EXPECT_EQ(r3, -1);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 864UL);

    // Releasing by the read end closes the write end too, so fcntl on w1 then fails.
    PipeServer::releaseUnnamedPipe(r1, -1, -1);
    EXPECT_EQ(::fcntl(w1, F_GETFD), -1) << "both ends are closed";
    ASSERT_TRUE(PipeServer::getUnnamedPipe(r3, w3).isSuccess());
    PipeServer::releaseUnnamedPipe(r2, r2, -1);
    PipeServer::releaseUnnamedPipe(r3, -1, w3);
    // A handle of no slot changes nothing.
    PipeServer::releaseUnnamedPipe(r3, -1, -1);
}

TEST(PipeServer, OnlyTheEndGivenToAProgramReachesIt) {
    startPoolOfTwo();
    int r1 = -1, w1 = -1, r2 = -1, w2 = -1;
    ASSERT_TRUE(PipeServer::getUnnamedPipe(r1, w1).isSuccess());
    ASSERT_TRUE(PipeServer::getUnnamedPipe(r2, w2).isSuccess());

    EXPECT_EQ(shell_command_argv({CHILD, "fds"}, Str(), w1), 0);
    const std::string listing = readListing(r1);
    // /proc/self/fd links name the pipe; readlink returns the length without a terminating null,
    // so the buffer is cut to it.
    std::string pipeName(64, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(w1);
    pipeName.resize(
        static_cast<std::size_t>(::readlink(link.c_str(), pipeName.data(), pipeName.size())));
    // The child's input and error are /dev/null and its output is the pipe behind w1; r1, r2 and
    // w2 do not appear.
    EXPECT_EQ(listing, "0 /dev/null\n1 " + pipeName + "\n2 /dev/null\nend\n");

    PipeServer::releaseUnnamedPipe(r1, -1, -1);
    PipeServer::releaseUnnamedPipe(r2, -1, -1);
}

TEST(PipeServer, NamedPipesAreRefused) {
    startPoolOfTwo();
    RecordingLog recorder;
    Str name;
    int slot = -1;
    // Named pipes are not offered: the request and the release each log one record.
    EXPECT_EQ(PipeServer::getNamedPipe(name, slot), DPA_E_ISO_SER_RES_LIM_EXC);
    PipeServer::releaseNamedPipe(slot);
    ASSERT_EQ(recorder.records.size(), 2U);
    EXPECT_EQ(recorder.records[0].number, 864UL);
    EXPECT_EQ(recorder.records[1].number, 864UL);
}

TEST(PipeServer, ShutdownReturnsCommandsToTheStartUpEntryPoint) {
    startPoolOfTwo();
    EXPECT_EQ(System::process_blocking_call, 0);
    PipeServer::shutdown();
    EXPECT_EQ(System::process_blocking_call, 1);
    // Later pipe requests still work: the pool stays.
    int r = -1, w = -1;
    EXPECT_TRUE(PipeServer::getUnnamedPipe(r, w).isSuccess());
    PipeServer::releaseUnnamedPipe(r, -1, -1);
    // Restores the started state so later tests in this process see the flag as startUp left it.
    System::process_blocking_call = 0;
}

} // namespace
} // namespace qv::test
