/*
 * Checks CTrace, scoped tracing configured from trace.cfg in a workspace directory. useWorkspace
 * reads the file into the static traceflags and the trace groups. A scope is enabled only when its
 * four-character tag matches a group, and then it writes entry and exit lines, values and comments
 * to trace.log, indented by nesting depth. Errors reach error.log even with no configuration.
 * Every line starts with the timestamp fixed by FixedRecordClock, which is kWhen.
 */
#include "common/CTrace.h"

#include "FixedRecordClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class CTraceTest : public TempDirTest {
  protected:
    // The flags and groups are static, so switching back to an empty workspace keeps one test's
    // configuration out of the next.
    void TearDown() override { CTrace::useWorkspace(""); }

    void configure(const std::string &cfg) {
        tmp.write("trace.cfg", cfg);
        CTrace::useWorkspace(tmp.path().c_str());
    }
    std::string traceLog() const { return TempDir::read(tmp.file("trace.log")); }
    std::string errorLog() const { return TempDir::read(tmp.file("error.log")); }

    FixedRecordClock clock;
};

const std::string kWhen = "12/16/2026 10:36:27 ";

TEST_F(CTraceTest, WithoutConfigurationOnlyErrorsAreWritten) {
    CTrace::useWorkspace(tmp.path().c_str());
    EXPECT_EQ(CTrace::traceflags, 0UL);
    {
        CTrace scope("DYNA", "load()");
        EXPECT_FALSE(scope.isEnabled());
        scope.writeError("cannot load");
        // An empty error text writes nothing.
        scope.writeError("");
    }
    EXPECT_EQ(traceLog(), "");
    EXPECT_EQ(errorLog(), kWhen + "DYNAcannot load\n");
}

TEST_F(CTraceTest, SwitchesAreReadLineByLine) {
    struct Case {
        const char *cfg;
        unsigned long flags;
    };
    // Yes, 1, true, y and T switch a flag on, and "no" leaves it off. A '#' line and a key without
    // '=' are ignored, "enabled log-errors = y" sets only kEnabled, and a later "no" does not
    // clear a flag already set.
    const Case cases[] = {
        {"log-functions = no\n", 0},
        {"log-functions = Yes\n", CTrace::kLogFunctions},
        {"  log-comments=1\nlog-buffers = true\n", CTrace::kLogComments | CTrace::kLogBuffers},
        {"enabled log-errors = y\n", CTrace::kEnabled},
        {"# enabled = yes\n", 0},
        {"log-variables\n", 0},
        {"log-communications = T\nlog-communications = no\n", CTrace::kLogCommunications},
    };
    for (const Case &c : cases) {
        configure(c.cfg);
        EXPECT_EQ(CTrace::traceflags, c.flags) << c.cfg;
    }
}

TEST_F(CTraceTest, GroupsDecideWhichScopesAreEnabled) {
    configure("enabled = yes\nlog-functions = yes\nlog-trace-groups = DY??\n"
              "log-trace-groups = TSCK\n");
    struct Case {
        const char *tag;
        bool enabled;
    };
    const Case cases[] = {{"DYNA", true}, {"TSCK", true}, {"TCEV", false}, {"DYN", false}};
    for (const Case &c : cases) {
        CTrace scope(c.tag, "f()");
        EXPECT_EQ(scope.isEnabled(), c.enabled) << c.tag;
    }
    configure("enabled = yes\n");
    CTrace scope("DYNA", "f()");
    EXPECT_FALSE(scope.isEnabled()) << "no groups, no enabled scope";
}

TEST_F(CTraceTest, EnabledScopesWriteIndentedLines) {
    configure("enabled = yes\nlog-functions = yes\nlog-errors = yes\nlog-trace-groups = ????\n");
    {
        CTrace outer("TSCK", "Socket::open()");
        outer.writeValue("port", 6874);
        outer.writeValue("rc", -1L, CTrace::HEXADECIMAL);
        outer.writeValue("rc", -1L);
        outer.writeValue("mask", 255U, CTrace::HEXADECIMAL);
        {
            CTrace inner("TCEV", "Event::send()");
            inner.writeComment("sending");
            inner.writeError("failed");
        }
    }
    // The nested scope adds one blank after the tag, and exits come in reverse order of entry. In
    // hexadecimal, -1L prints as 0xffffffff and 255U as 0xff. The error line goes to both logs.
    EXPECT_EQ(traceLog(), kWhen + "TSCK > Socket::open()\n" +     //
                              kWhen + "TSCK port 6874\n" +        //
                              kWhen + "TSCK rc 0xffffffff\n" +    //
                              kWhen + "TSCK rc -1\n" +            //
                              kWhen + "TSCK mask 0xff\n" +        //
                              kWhen + "TCEV  > Event::send()\n" + //
                              kWhen + "TCEV  sending\n" +         //
                              kWhen + "TCEV  failed\n" +          //
                              kWhen + "TCEV  < Event::send()\n" + //
                              kWhen + "TSCK < Socket::open()\n");
    EXPECT_EQ(errorLog(), kWhen + "TCEV  failed\n");
}

// Twenty-five nested scopes, but the indent stops at 20 blanks.
TEST_F(CTraceTest, IndentationStopsAtTwenty) {
    configure("enabled = 1\nlog-trace-groups = TT00\n");
    std::vector<std::unique_ptr<CTrace>> scopes;
    for (int i = 0; i < 25; ++i)
        scopes.push_back(std::make_unique<CTrace>("TT00", "nested()"));
    scopes.back()->writeComment("deep");
    EXPECT_EQ(traceLog(), kWhen + "TT00" + std::string(20, ' ') + "deep\n");
}

TEST_F(CTraceTest, HexDumpShowsRowsOfSixteen) {
    // writeBuffer writes even with an empty configuration. Each row has an 8-digit hex offset, two
    // blanks, each byte as a hex pair plus a blank, padding for a short row, three blanks, then
    // the characters, with 0x01 and '{' shown as '.'. Exactly 16 bytes still print an empty second
    // row, and a null buffer prints the top rule and a zero-length marker with no bottom rule.
    configure("");
    CTrace scope("TSCK", "recv()");
    const char data[] = "0123456789abcdef\x01xyz{";
    scope.writeBuffer("Received", data, 21);
    scope.writeBuffer("Whole", data, 16);
    scope.writeBuffer("None", nullptr, 0);

    const std::string top =
        "-----Hex dump---------------------------------------------------------------\n";
    const std::string bottom =
        "----------------------------------------------------------------------------\n";
    const std::string row0 = "00000000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66    "
                             "0123456789abcdef\n";
    EXPECT_EQ(traceLog(), kWhen + "TSCKReceived\n" + top + row0 + "00000010  01 78 79 7a 7b " +
                              std::string(11 * 3, ' ') + "   .xyz.\n" + bottom + kWhen +
                              "TSCKWhole\n" + top + row0 + "00000010  " +
                              std::string(16 * 3 + 3, ' ') + "\n" + bottom + kWhen + "TSCKNone\n" +
                              top + "<zero-length buffer>\n");
}

} // namespace
} // namespace qv::test
