/*
 * Tests DebugLog: writing records through the static p_dbglog pointer and through a scoped
 * start/complete record, dumping the in-memory image to a file, validating and showing it, and the
 * text displayRecord prints for known and unknown record kinds. record() builds a record with a
 * fixed time and thread, so printed lines can be compared exactly.
 */
#include "common/DebugLog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qv::test {
namespace {

dbglog_t record(std::uint16_t kind, std::uint16_t operation, std::uint32_t objectClass,
                const char *name, const char *misc) {
    dbglog_t r;
    r.time = 1797435387; // 2026-12-16 10:36:27 in New York
    r.thread = 0x1a4;
    r.kind = kind;
    r.operation = operation;
    r.objectClass = objectClass;
    std::strncpy(r.name, name, sizeof(r.name) - 1);
    std::strncpy(r.misc, misc, sizeof(r.misc) - 1);
    return r;
}

TEST(DebugLog, DumpHoldsTheHeaderAndEmptyRecordsWhateverWasWritten) {
    TempDir tmp;
    DebugLog log;
    // writeRecord and the scoped record reach the log through this static pointer. It is cleared
    // before the dump so it never outlives the local log.
    DebugLog::p_dbglog = &log;
    log.writeRecord(DebugLog::DL_TYPE_STARTING, 1, 4, "job12", "misc");
    {
        const Str name("job13");
        StartCompleteDebugLogRecord scope(7, 4, &name, nullptr);
        scope.setMiscInfo(&name);
    }
    DebugLog::p_dbglog = nullptr;
    log.dumpToFile(Str(tmp.file("dbglog.dmp").c_str()));

    // The expected image is the marker, six zero bytes, the digit 3, then only zero bytes: 14 + 6
    // + 1 + 52007 = 52028 bytes. That must equal kImageSize whatever records were written above.
    const std::string expected = std::string("!!!DEBUGLOG!!!") + std::string(6, '\0') + "3" +
                                 std::string(3 + 4 + 52000, '\0');
    EXPECT_EQ(expected.size(), DebugLog::kImageSize);
    EXPECT_EQ(TempDir::read(tmp.file("dbglog.dmp")), expected);
    EXPECT_EQ(log.validate(), 1);

    testing::internal::CaptureStdout();
    log.show_self();
    // With no records to show, only the end marker is printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "=== END OF DEBUG LOG ===\n");

    // Dumping into a folder that does not exist fails without creating it.
    log.dumpToFile(Str(tmp.file("missing/dbglog.dmp").c_str()));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("missing")));
}

TEST(DebugLog, RecordsAreListedByTheirNames) {
    struct Case {
        dbglog_t record;
        const char *text;
        int known;
    };
    // Kind 0 prints nothing yet counts as known. An unknown kind, operation or class is printed as
    // a placeholder, with the operation in hex (47 is 2F), and displayRecord then returns 0.
    const Case cases[] = {
        {record(0, 1, 4, "ignored", ""), "", 1},
        {record(1, 1, 4, "job12", "x"),
         "12/16/126 10:36:27 1a4===> Starting create job on spool job job12 , MISC: x\n", 1},
        {record(5, 42, 10, "log", ""),
         "12/16/126 10:36:27 1a4checkOut blocked READ error log log \n", 1},
        {record(9, 47, 25, "n", ""),
         "12/16/126 10:36:27 1a4<unknown: 9> <unknown: 2F> on <unknown> n \n", 0},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(DebugLog::displayRecord(c.record), c.known);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
}

} // namespace
} // namespace qv::test
