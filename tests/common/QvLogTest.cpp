/*
 * Tests QvLog, the process-wide logger reached through qvlog. The first half covers the default
 * logger's one-line stderr output and the reporting helpers that log a message with file and line
 * and return a fixed status. It also covers alternate messages on status codes, when a code counts
 * as logged, and the silent logger. The second half drives record building through StreamLog and
 * QvLogRecordTest: per-thread registrations, wrapping and full streams with an index counter,
 * trace-file output, a failing clock, and whole records under concurrent writers. RecordingLog
 * captures logged messages, and FixedRecordClock fixes the date, time and thread shown in records.
 */
#include "common/QvLog.h"

#include "common/Tracefile.h"

#include "FixedRecordClock.h"
#include "RecordingLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

// This is evaluated during static initialisation of this file, before any test runs, so it records
// whether qvlog already pointed at a logger at that time.
const bool loggerInForceAtStart = qvlog != nullptr;

TEST(QvLog, ALoggerIsInForceDuringStaticInitialisation) { EXPECT_TRUE(loggerInForceAtStart); }

TEST(QvLog, DefaultLoggerWritesOneLineToStandardError) {
    // The default logger writes a severity letter, the message number and the quoted inserts on
    // one line, and a newline inside an insert becomes a space. A non-success code adds its value
    // as status=0x… and is marked logged.
    testing::internal::CaptureStderr();
    const StatusCode &result = QvLog::log_internal_error("mod.cpp", 12);
    StatusCode code(DPA_E_ISO_SER_SER_BUS);
    log(Message(864, {"two\nlines", "7"}), code, LOG_SEV_WARNING);
    const std::string out = testing::internal::GetCapturedStderr();

    EXPECT_EQ(&result, &DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(out, "E 5010-069 \"mod.cpp\" \"12\"\n"
                   "W 5010-864 \"two lines\" \"7\" status=0x30000021\n");
    EXPECT_TRUE(code.isLogged());
}

// log_internal_error logs message 69 and log_out_of_memory logs message 70, each with the file and
// line as inserts. Both return references to the shared status constants.
TEST(QvLog, ReportingFunctionsLogTheirMessageWithThePosition) {
    RecordingLog recorder;
    EXPECT_EQ(&QvLog::log_internal_error("a.cpp", 1), &DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(&QvLog::log_out_of_memory("b.cpp", 2), &DPA_S_QVE_OUT_OF_MEMORY);
    ASSERT_EQ(recorder.records.size(), 2U);
    EXPECT_EQ(recorder.records[0].number, 69UL);
    EXPECT_EQ(recorder.records[0].inserts, (std::vector<std::string>{"a.cpp", "1"}));
    EXPECT_EQ(recorder.records[0].severity, LOG_SEV_ERROR);
    EXPECT_EQ(recorder.records[1].number, 70UL);
    EXPECT_EQ(recorder.records[1].inserts, (std::vector<std::string>{"b.cpp", "2"}));
}

// set_server_error logs nothing. It returns a copy of DPA_E_ISO_SER_UNC_SER_ERR carrying one
// alternate message, 864, with the position as inserts, while the shared constant itself keeps no
// list.
TEST(QvLog, ServerErrorCarriesItsPositionAndLogsNothing) {
    RecordingLog recorder;
    const StatusCode code = QvLog::set_server_error("srv.cpp", 99);
    EXPECT_EQ(code, DPA_E_ISO_SER_UNC_SER_ERR);
    ASSERT_NE(code.getAlternateMsgList(), nullptr);
    ASSERT_EQ(code.getAlternateMsgList()->size(), 1U);
    EXPECT_EQ(code.getAlternateMsgNumber(), 864UL);
    EXPECT_EQ(code.getAlternateMsgList()->front().getInserts(),
              (std::vector<std::string>{"srv.cpp", "99"}));
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(DPA_E_ISO_SER_UNC_SER_ERR.getAlternateMsgList(), nullptr);
}

// log_any_error logs every alternate message of a code not yet logged: here 864 from
// set_server_error and then 83. It then marks the code logged, so the second call adds nothing.
TEST(QvLog, CodeIsLoggedByItsAlternateMessagesOnce) {
    RecordingLog recorder;
    StatusCode code = QvLog::set_server_error("srv.cpp", 5);
    code.setAlternateMsg(Message(83), 1);
    QvLog::log_any_error(code, "here.cpp", 1);
    QvLog::log_any_error(code, "here.cpp", 2);
    ASSERT_EQ(recorder.records.size(), 2U);
    EXPECT_EQ(recorder.records[0].number, 864UL);
    EXPECT_EQ(recorder.records[1].number, 83UL);
    EXPECT_TRUE(code.isLogged());
}

// Without alternates, the code's own message is logged: 140 for QV_E_CLI_FILE_ACCESS. log itself
// returns success, and a success code logs nothing.
TEST(QvLog, CodeWithoutAlternateMessagesIsLoggedByItsOwnMessage) {
    RecordingLog recorder;
    StatusCode code(QV_E_CLI_FILE_ACCESS);
    EXPECT_TRUE(log(code).isSuccess());
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 140UL);

    StatusCode success;
    log(success);
    EXPECT_EQ(recorder.records.size(), 1U);
}

// The internal error is logged on both calls even though it was marked logged beforehand, giving
// records 0 and 1. busy's three alternates are logged on its first call as records 2 to 4 (numbers
// 1 to 3), and its second call adds none, for 5 in all. Each call returns a reference: the shared
// constant for the internal error, and the code passed in for the others.
TEST(QvLog, InternalErrorIsLoggedAgainEveryTimeOtherCodesOnce) {
    RecordingLog recorder;
    StatusCode internal(DPA_E_QVE_INTERNAL_ERROR);
    internal.setIsLogged(1);
    EXPECT_EQ(&QvLog::log_any_error(internal, "a.cpp", 1), &DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(&QvLog::log_any_error(internal, "a.cpp", 2), &DPA_E_QVE_INTERNAL_ERROR);
    StatusCode busy(DPA_E_ISO_SER_SER_BUS);
    busy.setAlternateMsg(Message(1), 1);
    busy.setAlternateMsg(Message(2), 1);
    busy.setAlternateMsg(Message(3), 1);
    EXPECT_EQ(&QvLog::log_any_error(busy, "b.cpp", 3), &busy);
    EXPECT_EQ(&QvLog::log_any_error(busy, "b.cpp", 4), &busy);

    ASSERT_EQ(recorder.records.size(), 5U);
    EXPECT_EQ(recorder.records[0].inserts, (std::vector<std::string>{"a.cpp", "1"}));
    EXPECT_EQ(recorder.records[1].inserts, (std::vector<std::string>{"a.cpp", "2"}));
    EXPECT_EQ(recorder.records[2].number, 1UL);
    EXPECT_EQ(recorder.records[4].number, 3UL);
}

TEST(QvLog, NoLoggingLoggerWritesNothing) {
    StatusCode code(DPA_E_ISO_SER_SER_BUS);
    testing::internal::CaptureStderr();
    {
        // While quiet is in scope, log and logStdErr succeed without writing anything or marking
        // the code logged.
        InstalledLogger quiet(&nologging_qvlog);
        EXPECT_TRUE(log(code).isSuccess());
        EXPECT_TRUE(logStdErr(code).isSuccess());
        EXPECT_EQ(&QvLog::log_internal_error("x.cpp", 1), &DPA_E_QVE_INTERNAL_ERROR);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(code.isLogged());
}

// ---- Records, streams and registrations -----------------------------------------------------

// A logger that writes every message as an error-log record into one stream, as the error log
// does, and keeps the records of the calling thread's registration.
class StreamLog final : public QvLog {
  public:
    explicit StreamLog(std::ostream &out) : out_(out) {}

    // Writes every message as one record into out_ with no size limit, prefix "E " and the added
    // text buildAddedText gives for the calling thread. It then marks the code logged, as the
    // other loggers do.
    StatusCode log(const Message &message, StatusCode &code, log_sev_type_t) override {
        logMessage(message, out_, kNoSizeLimit, 0, 1, Str("E "), buildAddedText(1, nullptr), 0);
        code.setIsLogged(1);
        return SC_SUCCESS;
    }

    using QvLog::buildAddedText;
    using QvLog::logStream;

  private:
    std::ostream &out_;
    // installed_ is declared after out_, so out_ is bound before this StreamLog becomes the
    // logger. While the object lives, the free log function and the reporting helpers write
    // through it.
    InstalledLogger installed_{this};
};

class QvLogRecordTest : public TempDirTest {
  protected:
    // Clears the index stream after each test, because the wrapping test points it at a stream
    // local to that test.
    void TearDown() override { QvLog::setIndexStream(nullptr); }

    FixedRecordClock clock;
    // Binary mode keeps the "\r\n" record endings byte for byte.
    std::stringstream out{std::ios::in | std::ios::out | std::ios::binary};
};

// buildAddedText with 1 gives the fixed thread from FixedRecordClock and a space. With two
// registrations, records show the first, user1->job12. After one unregister the remaining lp1
// shows with no user, and the second unregister leaves none. The newline in the 864 insert becomes
// a space in the record.
TEST_F(QvLogRecordTest, RecordNamesTheThreadAndTheObjectItWorksFor) {
    StreamLog logger(out);
    unsigned long thread = FixedRecordClock::kThreadId;
    EXPECT_EQ(StreamLog::buildAddedText(0, nullptr), "");
    EXPECT_EQ(StreamLog::buildAddedText(1, nullptr), "1a4 ");

    Str job("job12"), user("user1"), printer("lp1"), nobody;
    EXPECT_TRUE(QvLog::registerObject(thread, job, user).isSuccess());
    EXPECT_TRUE(QvLog::registerObject(thread, printer, nobody).isSuccess());
    EXPECT_EQ(StreamLog::buildAddedText(1, nullptr), "1a4 user1->job12");
    QvLog::log_internal_error("mod.cpp", 12);
    log(Message(864, {"two\nlines", "7"}), SC_NULL_NC, LOG_SEV_ERROR);

    EXPECT_TRUE(QvLog::unregisterObject(thread).isSuccess());
    EXPECT_EQ(StreamLog::buildAddedText(1, nullptr), "1a4 lp1");
    EXPECT_TRUE(QvLog::unregisterObject(thread).isSuccess());

    EXPECT_EQ(out.str(), "E 12/16/26 10:36:27 [1a4 user1->job12] 5010-069 An internal error "
                         "occurred in module mod.cpp at line 12.\r\n"
                         "E 12/16/26 10:36:27 [1a4 user1->job12] 5010-864 A server error was "
                         "detected in module two lines at line 7.\r\n");
}

TEST_F(QvLogRecordTest, UnregisteringAThreadWithoutRegistrationFailsAndLogs) {
    RecordingLog recorder;
    unsigned long thread = 0x7777;
    // unregisterObject on a thread with nothing registered returns an unclassified server error.
    // The error is already logged, through message 310.
    const StatusCode result = QvLog::unregisterObject(thread);
    EXPECT_EQ(result, DPA_E_ISO_SER_UNC_SER_ERR);
    EXPECT_TRUE(result.isLogged());
    ASSERT_EQ(recorder.records.size(), 1U);
    EXPECT_EQ(recorder.records[0].number, 310UL);
}

// Each record is 98 characters plus "\r\n", which is 100 bytes. Eleven records fill 1100 bytes,
// past 1024, so the wrap marker follows the eleventh. The index stream holds a 4-byte
// little-endian counter that rises by one per record.
TEST_F(QvLogRecordTest, WrappedStreamCarriesTheWrapPointMarker) {
    StreamLog logger(out);
    std::stringstream index(std::string(4, '\0'), std::ios::in | std::ios::out | std::ios::binary);
    QvLog::setIndexStream(&index);
    auto record = [](int n) { return std::string(97, static_cast<char>('a' + n)) + "!"; };
    auto counter = [&index] {
        const std::string bytes = index.str();
        return static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8 |
               static_cast<unsigned char>(bytes[2]) << 16 |
               static_cast<unsigned char>(bytes[3]) << 24;
    };

    std::string before;
    unsigned first = 0;
    for (int n = 0; n < 11; ++n) {
        EXPECT_TRUE(logger.logStream(out, Str(record(n).c_str()), 1, 1).isSuccess());
        before += record(n) + "\r\n";
        if (n == 0)
            first = counter();
    }
    // Ten records after the first raise the counter by exactly ten.
    EXPECT_EQ(counter(), first + 10);
    // The eleventh record took the stream past 1024 bytes.
    before += ">>> The error log file has filled and is wrapping. <<<\r\n";
    EXPECT_EQ(out.str(), before);

    // After the wrap, writing restarts at the start of the stream. Records 11 and 12 overwrite the
    // first 200 bytes, 15 more bytes follow them, and the older text after that is kept. The put
    // position stays at 200.
    logger.logStream(out, Str(record(11).c_str()), 1, 1);
    logger.logStream(out, Str(record(12).c_str()), 1, 1);
    const std::string newest = record(11) + "\r\n" + record(12) + "\r\n" + "WWWWWWWWWW\r\n>>>";
    EXPECT_EQ(out.str(), newest + before.substr(newest.size()));
    EXPECT_EQ(static_cast<long>(out.tellp()), 200L) << "the next record overwrites the marker";
    EXPECT_EQ(counter(), first + 12);
}

TEST_F(QvLogRecordTest, FullStreamWithoutWrapKeepsGrowingAndSaysSo) {
    StreamLog logger(out);
    const std::string record(1020, 'x');
    // The first record ends at byte 1022. Each "more" after it takes the stream past 1024 and is
    // still appended, followed by the text of message 610. Each such call returns
    // DPA_E_QVE_SYS_ERR with alternate 610.
    EXPECT_TRUE(logger.logStream(out, Str(record.c_str()), 1, 0).isSuccess());
    for (int i = 0; i < 2; ++i) {
        const StatusCode result = logger.logStream(out, Str("more"), 1, 0);
        EXPECT_EQ(result, DPA_E_QVE_SYS_ERR);
        EXPECT_EQ(result.getAlternateMsgNumber(), 610UL);
    }
    const std::string full =
        "5010-610 The error log file is full. New log information will be written to the "
        "display.\r\n";
    EXPECT_EQ(out.str(), record + "\r\nmore\r\n" + full + "more\r\n" + full);
}

TEST_F(QvLogRecordTest, TraceRecordsNeedTracingOnButNoSelection) {
    StreamLog logger(out);
    const Message message(69, {"t.cpp", "3"});
    // With the final argument 1 the record is meant for the trace file, never for out. Before a
    // trace file is enabled the call succeeds and writes nothing.
    EXPECT_TRUE(logger.logMessage(message, out, QvLog::kNoSizeLimit, 0, 1, Str("E "), Str(), 1)
                    .isSuccess());

    TracefilePtr file(new Tracefile(Str(tmp.file("trace.log").c_str()), -1, 0, Str(), 0));
    file->TRCFclear_trace();
    file->TRCFenable_trace();
    const std::size_t start = TempDir::read(tmp.file("trace.log")).size();
    // Once a Tracefile is cleared and enabled, the record is appended to it. The empty added text
    // shows as empty brackets, and the thread appears at the end.
    logger.logMessage(message, out, QvLog::kNoSizeLimit, 0, 1, Str("E "), Str(), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(TempDir::read(tmp.file("trace.log")).substr(start),
              "\x8A\xA4\x9B\xAD%%%% E 12/16/26 10:36:27 [] 5010-069 An internal error occurred "
              "in module t.cpp at line 3. [1a4]\r\n");
}

TEST_F(QvLogRecordTest, FailingClockLeavesDateAndTimeEmptyWithoutEndlessReports) {
    StreamLog logger(out);
    const std::string systemErrorText =
        "5010-083 A system error occurred while trying to process this request. Use your local "
        "problem-reporting procedure to report this message.";
    // A time that local time cannot show: every record built meets the failure again.
    FixedRecordClock::set(std::numeric_limits<std::time_t>::max(), 0);
    testing::internal::CaptureStderr();
    QvLog::log_internal_error("mod.cpp", 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.str(), "E   [1a4 ] 5010-578 An error occurred in localtime().\r\n"
                         "E   [1a4 ] 5010-069 An internal error occurred in module mod.cpp at "
                         "line 1.\r\n");
    EXPECT_EQ(errors, "Unable to convert current date & time to a string format\n");

    out.str("");
    // A clock that fails outright sends the text of message 83 to stderr. The record is still
    // written with blank date and time.
    FixedRecordClock::setFailing(true);
    testing::internal::CaptureStderr();
    QvLog::log_internal_error("mod.cpp", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), systemErrorText + "\r\n");
    EXPECT_EQ(out.str(), "E   [1a4 ] 5010-069 An internal error occurred in module mod.cpp at "
                         "line 2.\r\n");
}

// Eight threads write 300 records each, and every insert pair is distinct. Each line must start
// with the full record head, end in '\r' and occur once, 2400 lines in all, so interleaved or lost
// records fail the test.
TEST_F(QvLogRecordTest, RecordsOfEightThreadsStayWhole) {
    StreamLog logger(out);
    constexpr int kThreads = 8;
    constexpr int kRecords = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                log(Message(69, {"thread" + std::to_string(t), std::to_string(i)}), SC_NULL_NC,
                    LOG_SEV_ERROR);
        });
    for (std::thread &t : threads)
        t.join();

    std::map<std::string, int> seen;
    std::istringstream lines(out.str());
    std::string line;
    const std::string head = "E 12/16/26 10:36:27 [1a4 ] 5010-069 An internal error occurred in "
                             "module ";
    while (std::getline(lines, line)) {
        // getline splits at '\n', so each whole record keeps its '\r'.
        ASSERT_EQ(line.back(), '\r');
        ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
        ++seen[line];
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecords));
    for (const auto &[text, count] : seen)
        EXPECT_EQ(count, 1) << text;
}

} // namespace
} // namespace qv::test
