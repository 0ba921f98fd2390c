/*
 * Checks the scope tracer against a temporary trace file under a fixed record clock. Each test
 * opens a Tracefile, switches tracing and the group selection, drives Trace or KTrace scopes, and
 * compares the file's bytes with the expected text. Level 1 scopes mark entry and exit with > and
 * <; the level 4 scopes here, and KTrace, use ) and (. The tests also cover the use count of the
 * current file, the service-wide off flag, hex dumps and concurrent writers.
 */
#include "common/Trace.h"

#include "common/Str.h"
#include "common/Tracefile.h"

#include "FixedRecordClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

// The time bytes of the fixed clock: 10:36:27.45 with the top bit set.
const std::string kAt = "\x8A\xA4\x9B\xAD";
// 00:00:01.00 of the next day.
const std::string kNextDay = "\x80\x80\x81\x80";
constexpr std::time_t kNextDaySeconds = 1797483601; // 2026-12-17 00:00:01 EST

// Joins count copies of "abcdefg" with single blanks: words(1) is 7 bytes and each further word
// adds 8, so words(11) is 87 bytes and words(30) is 239.
std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "abcdefg" : " abcdefg";
    return text;
}

class TraceScopeTest : public TempDirTest {
  protected:
    // all_tracing_off is process-wide, so it is reset here; a test that sets it would otherwise
    // silence every later test.
    void TearDown() override { all_tracing_off.store(0); }

    TracefilePtr openFile() {
        // Size -1 means no limit, wrap is 0 and the dump path is empty. Constructing the Tracefile
        // makes it the current file that scopes look up.
        return TracefilePtr(new Tracefile(Str(tracePath().c_str()), -1, 0, Str(), 0));
    }
    std::string tracePath() const { return tmp.file("trace.log"); }
    std::string contents() const { return TempDir::read(tracePath()); }

    // Supplies the time bytes kAt to every record; FixedRecordClock::set moves it to another
    // moment.
    FixedRecordClock clock;
};

TEST_F(TraceScopeTest, ScriptedScopesGiveTheGoldenFile) {
    TracefilePtr file = openFile();
    file->TRCFset_trace(Str("xd??"), 5);
    file->TRCFenable_trace();
    file->TRCFset_trace(Str("????"), 0);
    {
        // KDBS matches no selection, so this scope writes no entry or exit line, and its plain
        // records are dropped.
        Trace unselected("KDBS", "Dbs::open()", 1);
        Trace outer("XDPO", "Req::run(int)", 1);
        {
            Trace inner("XDPO", "Req::step()", 4, "n=%d s=%s", 7, "abc");
            inner.writeRecord("free %d", 3);
            // The expected text shows that this format gives the "COULDN'T FORMAT" line in place
            // of the record.
            inner.writeRecord("%lld", 5LL);
        }
        // Forced records are written under the group %%%% even for an unselected scope.
        outer.forceWriteRecord("forced %s", "x");
        unselected.forceWriteRecord("also %s", "forced");
        unselected.writeRecord("not selected");
        // The 239-byte text wraps at word boundaries into lines of 11, 11 and 8 words.
        // Continuation lines carry no time bytes or group and are indented by 9 blanks.
        outer.writeRecord("%s", words(30).c_str());
        const std::string segments = std::string(60, 'a') + "\n\n" + std::string(50, 'b');
        // The text splits at its newlines: the first segment joins the entry line and the second
        // gets a record line of its own. The empty segment between them produces no line.
        Trace longEntry("XDPO", "Req::long()", 1, "%s", segments.c_str());
    }
    // The first record of a new day is preceded by a Trace date line under the writer's group,
    // XDPO, not TRC.
    FixedRecordClock::set(kNextDaySeconds, 0);
    { Trace next("XDPO", "Req::next()", 1); }
    file->TRCFdisable_trace(0);

    // Scope records end with this thread tag and CRLF; the TRC lines of the file itself carry no
    // tag.
    const std::string tid = " [1a4]\r\n";
    // Exit lines follow destruction order, so longEntry closes before outer. The inner scope
    // closes at the end of its block, before the forced records.
    const std::string expected = kAt + "TRC  Trace date.  Year=2026  Month=12  Day=16\r\n" + //
                                 kAt + "TRC  Tracing Enabled\r\n" + kAt +
                                 "TRC  Trace level(s) selection.  Level(s)=FFFFFFFF  Group(s)='????"
                                 "'\r\n" +
                                 kAt +
                                 "TRC  Trace level(s) selection.  Level(s)=0005  Group(s)='XD??"
                                 "'\r\n" +
                                 kAt +
                                 "TRC  Trace level(s) selection.  Level(s)=0000  Group(s)='????"
                                 "'\r\n" +
                                 kAt + "XDPO >Req::run(int)" + tid +         //
                                 kAt + "XDPO )Req::step() n=7 s=abc" + tid + //
                                 kAt + "XDPO free 3" + tid +                 //
                                 kAt + "XDPO COULDN'T FORMAT TRACE RECORD CORRECTLY - NOT TRACED" +
                                 tid + kAt + "XDPO (Req::step()" + tid +                   //
                                 kAt + "%%%% forced x" + tid +                             //
                                 kAt + "%%%% also forced" + tid +                          //
                                 kAt + "XDPO " + words(11) + tid +                         //
                                 std::string(9, ' ') + words(11) + tid +                   //
                                 std::string(9, ' ') + words(8) + tid +                    //
                                 kAt + "XDPO >Req::long() " + std::string(60, 'a') + tid + //
                                 kAt + "XDPO " + std::string(50, 'b') + tid +              //
                                 kAt + "XDPO <Req::long()" + tid +                         //
                                 kAt + "XDPO <Req::run(int)" + tid +                       //
                                 kNextDay + "XDPO Trace date.  Year=2026  Month=12  Day=17\r\n" +
                                 kNextDay + "XDPO >Req::next()" + tid + //
                                 kNextDay + "XDPO <Req::next()" + tid + //
                                 kNextDay + "TRC  Tracing Disabled\r\n";
    EXPECT_EQ(contents(), expected);
}

TEST_F(TraceScopeTest, RecordTextIsCutAt999BytesAndLongWordsStayWhole) {
    TracefilePtr file = openFile();
    file->TRCFenable_trace();
    // Enabling writes header lines; only the bytes after them are compared.
    const std::string before = contents();
    {
        Trace scope("XDPO", "f()", 4);
        // The 1500-byte text is cut to 999 bytes and stays on one line even though it is a single
        // word.
        scope.writeRecord("%s", std::string(1500, 'x').c_str());
        // The text is written verbatim: its % signs are not taken as conversions.
        scope.forceWriteRecordNoInsert("100% plain %s");
    }
    const std::string tid = " [1a4]\r\n";
    EXPECT_EQ(contents().substr(before.size()),
              kAt + "XDPO )f()" + tid + kAt + "XDPO " + std::string(999, 'x') + tid + kAt +
                  "%%%% 100% plain %s" + tid + kAt + "XDPO (f()" + tid);
}

TEST_F(TraceScopeTest, ScopeOpenedWhileTracingWasOffStaysSilent) {
    TracefilePtr file = openFile();
    // Built before tracing is on, this scope never becomes live and takes no use of the file.
    Trace early("XDPO", "early()", 1);
    EXPECT_FALSE(early.isLive());
    EXPECT_EQ(file->useCount(), 0) << "no lookup while no file is on";

    file->TRCFenable_trace();
    const std::size_t enabledSize = contents().size();
    // A scope that started dead stays dead: this record is dropped even though tracing is now on.
    early.writeRecord("dropped");
    {
        Trace later("XDPO", "later()", 1);
        // A live scope holds one use of the current file until it exits, when the count returns to
        // 0.
        EXPECT_TRUE(later.isLive());
        EXPECT_EQ(file->useCount(), 1);
    }
    EXPECT_EQ(file->useCount(), 0);
    EXPECT_EQ(contents().substr(enabledSize),
              kAt + "XDPO >later() [1a4]\r\n" + kAt + "XDPO <later() [1a4]\r\n");
}

TEST_F(TraceScopeTest, SwitchingOffSilencesLiveScopesAndOnAgainRevivesThem) {
    TracefilePtr file = openFile();
    file->TRCFenable_trace();
    Trace scope("XDPO", "f()", 1);
    // The scope stays live while the file is off, so its writes resume once tracing is enabled
    // again.
    file->TRCFdisable_trace(1);
    const std::size_t offSize = contents().size();
    scope.writeRecord("while off");
    EXPECT_EQ(contents().size(), offSize);
    file->TRCFenable_trace();
    scope.writeRecord("while on");
    // Enabling again writes header lines, so the record is found by search rather than by offset.
    EXPECT_NE(contents().find("XDPO while on [1a4]"), std::string::npos);
    EXPECT_EQ(contents().find("while off"), std::string::npos);
}

TEST_F(TraceScopeTest, AfterTheServiceStopsOnlyEntriesAreDropped) {
    TracefilePtr file = openFile();
    file->TRCFenable_trace();
    const std::size_t start = contents().size();
    {
        Trace open("XDPO", "open()", 1);
        // The service-wide flag stops only new entry lines: late's record and exit line and open's
        // exit line are still written.
        all_tracing_off.store(1);
        Trace late("XDPO", "late()", 1);
        late.writeRecord("text");
    }
    EXPECT_EQ(contents().substr(start), kAt + "XDPO >open() [1a4]\r\n" + kAt +
                                            "XDPO text [1a4]\r\n" + kAt + "XDPO <late() [1a4]\r\n" +
                                            kAt + "XDPO <open() [1a4]\r\n");
}

TEST_F(TraceScopeTest, UnselectedExitStillReleasesTheUse) {
    TracefilePtr file = openFile();
    file->TRCFclear_trace();
    file->TRCFset_trace(Str("X???"), 1);
    file->TRCFenable_trace();
    {
        Trace scope("KDBS", "k()", 4);
        // An unselected scope is still live and holds a use, which its exit must release even
        // though it writes nothing.
        EXPECT_TRUE(scope.isLive());
        EXPECT_EQ(file->useCount(), 1);
    }
    {
        Trace scope("XDPO", "x()", 4);
        EXPECT_EQ(file->useCount(), 1);
    }
    EXPECT_EQ(file->useCount(), 0);
    EXPECT_EQ(contents().find("k()"), std::string::npos);
    EXPECT_EQ(contents().find("x()"), std::string::npos);
}

TEST_F(TraceScopeTest, HexDumpsKeepTheirLayout) {
    TracefilePtr file(
        new Tracefile(Str(tracePath().c_str()), -1, 0, Str(tmp.file("dump.log").c_str()), 0));
    file->TRCFenable_trace();
    const std::size_t start = contents().size();
    // Formats the low 32 bits of a pointer as 8 uppercase hex digits, as the dump lines show
    // addresses.
    auto addr = [](const void *p) {
        char text[16];
        std::snprintf(text, sizeof(text), "%08lX",
                      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)) &
                          0xFFFFFFFFUL);
        return std::string(text);
    };
    std::vector<unsigned char> zeros(256, 0);
    std::vector<unsigned char> bytes = {0x01, 0xAB, 0x00, 0x7F};
    {
        KTrace scope("Sock::send()");
        scope.writeBuffer(bytes.data(), 4);
        scope.TRCwriteb("KTRC", "Zeros", zeros.data(), 256);
        scope.TRCwriteb("KTRC", "Short", zeros.data(), 40);
        scope.TRCwriteb("KTRC", "None", nullptr, 4);
    }
    const std::string z = std::string(32, '0');
    const std::string p = kAt + "KTRC ";
    // Each dump line starts with byte FF, the address and the bytes in hex. After its first 16
    // bytes, the 256-byte zero buffer collapses into one "All bytes to ... are all 0x00" line. The
    // 40-byte one is printed in full as 16, 16 and 8 bytes, and a null pointer gives "NULL
    // Pointer".
    EXPECT_EQ(contents().substr(start),
              p + ")Sock::send() [1a4]\r\n" +                                            //
                  p + "Buffer\r\n" + p + "\xFF" + addr(bytes.data()) + " 01AB007F\r\n" + //
                  p + "Zeros\r\n" + p + "\xFF" + addr(zeros.data()) + " " + z + "\r\n" + //
                  p + "  " + addr(zeros.data() + 16) + "  All bytes to " +
                  addr(zeros.data() + 255) + " are all 0x00\r\n" +          //
                  p + "Short\r\n" +                                         //
                  p + "\xFF" + addr(zeros.data()) + " " + z + "\r\n" +      //
                  p + "\xFF" + addr(zeros.data() + 16) + " " + z + "\r\n" + //
                  p + "\xFF" + addr(zeros.data() + 32) + " " + z.substr(0, 16) + "\r\n" + p +
                  "None\r\n" + p + "NULL Pointer\r\n" + //
                  p + "(Sock::send() [1a4]\r\n");

    // The dump file gets neither time bytes nor a group: only the label line and the hex lines.
    file->TRCFdump_mem("Mem", bytes.data(), 4);
    EXPECT_EQ(TempDir::read(tmp.file("dump.log")),
              "Mem\r\n\xFF" + addr(bytes.data()) + " 01AB007F\r\n");
}

TEST_F(TraceScopeTest, RecordsOfManyThreadsStayWhole) {
    TracefilePtr file = openFile();
    file->TRCFenable_trace();
    const std::size_t start = contents().size();
    constexpr int kThreads = 8;
    constexpr int kRecords = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i) {
                Trace scope("XDPO", "worker()", 4);
                // Each record stays short enough for one line, so each scope leaves exactly three
                // lines: entry, record and exit.
                scope.writeRecord("thread %d record %d %s", t, i, std::string(40, 'r').c_str());
            }
        });
    for (std::thread &t : threads)
        t.join();

    const std::string text = contents().substr(start);
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        // Every line must start with 4 time bytes and XDPO and end with the tag; bytes from two
        // threads mixed in one line would break this.
        EXPECT_EQ(line.substr(4, 5), "XDPO ");
        EXPECT_EQ(line.substr(line.size() - 6), " [1a4]");
        at = end + 2;
        ++lines;
    }
    // Eight threads of 200 scopes with three lines each make 4800 lines.
    EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kRecords * 3));
}

} // namespace
} // namespace qv::test
