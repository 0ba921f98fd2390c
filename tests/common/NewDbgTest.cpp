/*
 * Tests NewDbg's memory diagnostics: the reports printed to standard output, ReportError logging
 * an error as message 517, keeping it as the current error and asking an installed handler whether
 * to try again, the allocation-failure path that reports and throws std::bad_alloc, and the stored
 * usage thresholds. The fixture removes the handler, clears the error and puts back the
 * std::new_handler present before the test, so no test passes its settings on to the next.
 */
#include "common/NewDbg.h"

#include "common/MemoryMonitor.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

namespace qv::test {
namespace {

// Restores the handlers and the error flag that a test changes.
class MemoryDiagnostics : public ::testing::Test {
  protected:
    void TearDown() override {
        NewDbg::InstallHandler(nullptr);
        NewDbg::ClearError();
        std::set_new_handler(previous_);
    }
    // Captured when the fixture is built, before the test body can install anything.
    std::new_handler previous_ = std::get_new_handler();
};

TEST_F(MemoryDiagnostics, DiagnosticsArePrinted) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(MemErr(NewDbg::EF_INVALID), 0);
    // An error value outside the enumeration is printed by its number and also gives 0.
    EXPECT_EQ(MemErr(static_cast<NewDbg::Errors>(9)), 0);
    StdMemErr();
    MemStatus();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "*** MEMORY ALLOCATION/DEALLOCATION ERROR ***\n"
              "      Error: EF_INVALID (deleted invalid pointer)\n"
              "*** MEMORY ALLOCATION/DEALLOCATION ERROR ***\n"
              "      Error: <unknown: 9>\n"
              "A C++ new allocation error occured\n"
              "Memory Allocation Status:   count = 0, bytes = 0, error = 0\n");
}

// The calls that the handlers below have had; each test that installs one resets it.
int handlerCalls = 0;

// Answers 1 on the first two calls and 0 from the third on.
int answersAgainTwice(NewDbg::Errors) { return ++handlerCalls <= 2 ? 1 : 0; }

TEST_F(MemoryDiagnostics, ReportedErrorIsLoggedAndAskedOfTheHandler) {
    RecordingLog recorder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(NewDbg::ReportError(NewDbg::EF_NOTALLOC), 0);
    handlerCalls = 0;
    NewDbg::InstallHandler(&answersAgainTwice);
    EXPECT_EQ(NewDbg::ReportError(NewDbg::EF_NOTALLOC), 1);
    EXPECT_EQ(NewDbg::ReportError(NewDbg::EF_INVALID), 0) << "only allocation failures ask";
    EXPECT_EQ(NewDbg::ReportError(NewDbg::EF_SILENT), 1);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(NewDbg::GetError(), NewDbg::EF_SILENT);
    ASSERT_EQ(recorder.records.size(), 3U) << "the silent kind is not logged";
    EXPECT_EQ(recorder.records[0].number, 517UL);
    EXPECT_EQ(recorder.records[0].inserts, std::vector<std::string>{"2"});
    // Each record carries the error's code as its insert: the first EF_NOTALLOC gives 2 and
    // EF_INVALID, the third record, gives 3.
    EXPECT_EQ(recorder.records[2].inserts, std::vector<std::string>{"3"});
    EXPECT_NE(err.find("Returned report code 2."), std::string::npos);
}

TEST_F(MemoryDiagnostics, HandlerReportsAndThrows) {
    RecordingLog recorder;
    testing::internal::CaptureStderr();
    EXPECT_THROW(NewDbg::AllocationFailed(), std::bad_alloc);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(NewDbg::GetError(), NewDbg::EF_NOTALLOC);
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 517UL);
}

// A failure while reporting throws at once instead of reporting again.
int failsWhileReporting(NewDbg::Errors) {
    // Runs inside the report of the outer failure; the single record expected below shows this
    // nested failure is not logged.
    NewDbg::AllocationFailed();
    return 1;
}

TEST_F(MemoryDiagnostics, FailureWhileReportingDoesNotReportAgain) {
    RecordingLog recorder;
    NewDbg::InstallHandler(&failsWhileReporting);
    testing::internal::CaptureStderr();
    EXPECT_THROW(NewDbg::AllocationFailed(), std::bad_alloc);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder.records.size(), 1U);
}

TEST_F(MemoryDiagnostics, FailedAllocationIsTriedAgainAsTheHandlerAsksThenThrows) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation";
#else
    RecordingLog recorder;
    handlerCalls = 0;
    NewDbg::InstallHandler(&answersAgainTwice);
    NewDbg::InstallNewHandler();
    // volatile keeps the size unknown at compile time, so the request for 2 to the 62 bytes is
    // really made and fails.
    volatile std::size_t huge = static_cast<std::size_t>(1) << 62;
    testing::internal::CaptureStderr();
    EXPECT_THROW(
        {
            char *block = new char[huge];
            block[0] = 1;
            delete[] block;
        },
        std::bad_alloc);
    testing::internal::GetCapturedStderr();
    // The handler answers try again twice, so the allocation fails three times and its third
    // answer, 0, lets bad_alloc through.
    EXPECT_EQ(recorder.records.size(), 3U) << "three attempts, each reported";
    EXPECT_EQ(NewDbg::GetError(), NewDbg::EF_NOTALLOC);
#endif
}

TEST_F(MemoryDiagnostics, ThresholdsAreKeptAndMemoryIsNeverLow) {
    NewDbg::SetMemoryUsageThresholds(0.25F, 0.75F);
    EXPECT_EQ(NewDbg::GetLowerThreshold(), 0.25F);
    EXPECT_EQ(NewDbg::GetUpperThreshold(), 0.75F);
    EXPECT_EQ(NewDbg::GetCount(), 0);
    EXPECT_EQ(NewDbg::GetBytes(), 0);
    ScopedMutex hold(MemoryMonitor::cleanup_mutex);
    EXPECT_EQ(mem_mon.isLowOnMemory(), 0);
}

} // namespace
} // namespace qv::test
