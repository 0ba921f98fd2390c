#include "common/QvLog.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

const bool loggerInForceAtStart = qvlog != nullptr;

TEST(QvLog, ALoggerIsInForceDuringStaticInitialisation) { EXPECT_TRUE(loggerInForceAtStart); }

TEST(QvLog, DefaultLoggerWritesOneLineToStandardError) {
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

} // namespace
} // namespace qv::test
