/*
 * Tests Tracefile on its own, under the fixed clock, in a temporary directory. It covers raising
 * the size limit, what happens when the file fills with and without wrapping, the backup made on
 * reopening a path, and the group selection table. It also covers the stack of current files with
 * its use counting and the process default, and building a file from a configuration text. Records
 * go through TRCFtracef with Tracefile::mutex held; checkConfig rereads only the on switch.
 */
#include "common/Tracefile.h"

#include "FixedRecordClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::test {
namespace {

const std::string kAt = "\x8A\xA4\x9B\xAD";
const std::string kTid = " [1a4]\r\n";

class TracefileTest : public TempDirTest {
  protected:
    std::string path(const char *name = "trace.log") const { return tmp.file(name); }
    // Size -1 means no limit, and a nonzero wrap makes a full file start again at its beginning.
    TracefilePtr open(long size, unsigned wrap, const char *name = "trace.log") {
        return TracefilePtr(new Tracefile(Str(path(name).c_str()), size, wrap, Str(), 0));
    }
    // A free-text record of 97 bytes in the file.
    static void writeRecord(Tracefile &file, int n) {
        // The text is 80 bytes: "record ", 5 digits, a blank and 67 zeros. With the 4 time bytes,
        // "XDPO " and the 8-byte tag, it makes 97 bytes in the file.
        char text[96];
        std::snprintf(text, sizeof(text), "record %05d %067d", n, 0);
        // TRCFtracef is called here with the class-wide mutex held, and the guard releases it when
        // the helper returns.
        ScopedMutex guard(Tracefile::mutex);
        file.TRCFtracef("XDPO", 1, Str(text));
    }
    // Gives the exact line that writeRecord with the same n leaves in the file.
    static std::string recordLine(int n) {
        char text[96];
        std::snprintf(text, sizeof(text), "record %05d %067d", n, 0);
        return kAt + "XDPO " + text + kTid;
    }

    FixedRecordClock clock;
};

const std::string kHeader = kAt + "TRC  Trace date.  Year=2026  Month=12  Day=16\r\n" + kAt +
                            "TRC  Tracing Enabled\r\n" + kAt +
                            "TRC  Trace level(s) selection.  Level(s)=FFFFFFFF  Group(s)='????"
                            "'\r\n";

TEST_F(TracefileTest, SizeLimitIsRaisedToTheMinimumAndMinusOneMeansNone) {
    struct Case {
        long size;
        long limit;
    };
    // Sizes below 32768 are raised to it, including negative ones other than -1. -1 gives the
    // largest 32-bit long, and 40000 is kept as given.
    const Case cases[] = {{1000, 32768}, {-5, 32768}, {40000, 40000}, {-1, 2147483647}};
    for (const Case &c : cases) {
        TracefilePtr file = open(c.size, 0);
        EXPECT_EQ(file->sizeLimit(), c.limit) << c.size;
    }
}

TEST_F(TracefileTest, FullFileWithoutWrapIsClosedForGood) {
    TracefilePtr file = open(1000, 0);
    file->TRCFenable_trace();
    int n = 0;
    // 149 header bytes and 97 per record: after 337 records the position has passed 32768.
    for (; n < 337; ++n)
        writeRecord(*file, n);
    EXPECT_TRUE(file->isOpen());
    // The position is 149 + 337 * 97 = 32838, past 32768, so this record is lost and the file is
    // closed instead.
    writeRecord(*file, n++);
    EXPECT_FALSE(file->isOpen());
    EXPECT_FALSE(file->isOn());
    // The global count of enabled files drops to zero with it.
    EXPECT_EQ(g_traceEnabledCount.load(), 0U);
    // Writing to the closed file adds nothing.
    writeRecord(*file, n++);

    std::string expected = kHeader;
    for (int i = 0; i < 337; ++i)
        expected += recordLine(i);
    EXPECT_EQ(TempDir::read(path()), expected);
}

TEST_F(TracefileTest, FullFileWithWrapStartsAgainAndMarksTheWrapPoint) {
    TracefilePtr file = open(1000, 1);
    file->TRCFenable_trace();
    for (int n = 0; n < 340; ++n)
        writeRecord(*file, n);
    file->TRCFdisable_trace(0);
    // Destroying the file writes its closing lines, so the whole content can be read.
    file.reset();

    std::string before = kHeader;
    for (int i = 0; i < 337; ++i)
        before += recordLine(i);
    ASSERT_EQ(before.size(), 32838U);
    // Record 337 finds the position past the limit: the file goes on at its start with a wrap
    // record carrying the time bytes of that line; the file keeps its length.
    const std::string after =
        kAt + "TRC  Trace has wrapped 1 times.  Year=2026  Month=12  Day=16\r\n" + recordLine(337) +
        recordLine(338) + recordLine(339) + kAt + "TRC  Tracing Disabled\r\n" +
        "**************************** Trace File Wrap Point ****************************\r\n";
    // The new lines overwrite the start of the old content; the old bytes past them stay, so the
    // file keeps its 32838 bytes.
    const std::string expected = after + before.substr(after.size());
    EXPECT_EQ(TempDir::read(path()), expected);
}

TEST_F(TracefileTest, ReopeningAPathKeepsThePreviousFileAsBackup) {
    // The existing backup is replaced, not kept.
    tmp.write("trace.log.BAK", "oldest");
    {
        TracefilePtr file = open(-1, 0);
        file->TRCFenable_trace();
        writeRecord(*file, 1);
    }
    const std::string first = TempDir::read(path());
    // Destroying an enabled file appends the Tracing Disabled line.
    EXPECT_EQ(first, kHeader + recordLine(1) + kAt + "TRC  Tracing Disabled\r\n");
    {
        TracefilePtr file = open(-1, 0);
        // Opening the same path again renames the old file to .BAK and starts an empty file.
        EXPECT_EQ(TempDir::read(path()), "");
        EXPECT_EQ(TempDir::read(path("trace.log.BAK")), first);
    }
}

TEST_F(TracefileTest, SelectionTableAddsChangesRemovesAndRefusesWhenFull) {
    TracefilePtr file = open(-1, 0);
    file->TRCFclear_trace();
    // With the table empty, no group passes quickTest.
    EXPECT_EQ(file->selectionCount(), 0U);
    EXPECT_FALSE(file->quickTest("XDPO"));

    file->TRCFset_trace(Str("xd??"), 5);
    ASSERT_EQ(file->selectionCount(), 1U);
    EXPECT_EQ(file->selection(0).name, "XD??");
    // Level 5 selects levels 4 and 1 but not 2. XAAT fails on its group even though level 1 is in
    // the mask.
    EXPECT_TRUE(file->TRCFcheck_class("XDPO", 4));
    EXPECT_FALSE(file->TRCFcheck_class("XDPO", 2));
    EXPECT_FALSE(file->TRCFcheck_class("XAAT", 1));
    // The always-selected group passes even at level 0 with no matching entry.
    EXPECT_TRUE(file->TRCFcheck_class(TRCF_ALWAYS_SELECTED_GROUP, 0));
    EXPECT_FALSE(file->TRCFcheck_class("%%%%", 1)) << "only the constant itself is forced";

    // Setting a name already in the table replaces its level rather than adding a second entry.
    file->TRCFset_trace(Str("XD??"), 2);
    EXPECT_EQ(file->selectionCount(), 1U);
    EXPECT_TRUE(file->TRCFcheck_class("XDPO", 2));

    file->TRCFenable_trace();
    const std::size_t start = TempDir::read(path()).size();
    for (int i = 1; i < Tracefile::kMaxSelections; ++i) {
        char group[8];
        std::snprintf(group, sizeof(group), "G%03d", i);
        file->TRCFset_trace(Str(group), 1);
    }
    EXPECT_EQ(file->selectionCount(), 50U);
    file->TRCFset_trace(Str("k???"), -1);
    EXPECT_EQ(file->selectionCount(), 50U);
    const std::string text = TempDir::read(path()).substr(start);
    EXPECT_NE(text.find(kAt + "TRC  Trace level(s) selection.  Level(s)=0001  Group(s)='G049'\r\n" +
                        kAt +
                        "TRC  Trace selection failed, table full.  Level(s)=FFFFFFFF  "
                        "Group(s)='K???"
                        "'\r\n"),
              std::string::npos);

    file->TRCFset_trace(Str("XD??"), 0);
    EXPECT_EQ(file->selectionCount(), 49U);
    EXPECT_EQ(file->selection(0).name, "G001");
    EXPECT_FALSE(file->TRCFcheck_class("XDPO", -1));
    EXPECT_FALSE(file->quickTest("XDPO"));

    file->TRCFset_trace(Str("????"), 8);
    EXPECT_TRUE(file->quickTest("ZZZZ"));
    EXPECT_TRUE(file->quickTest("\x01zz"));
}

TEST_F(TracefileTest, ClosingAFileTakesExactlyThatFileOffTheStack) {
    ASSERT_EQ(Tracefile::get_current(), nullptr);
    // Each new file is pushed onto the stack and becomes current; these two are owned raw because
    // destroy is how they are closed.
    Tracefile *older = new Tracefile(Str(path("a.log").c_str()), -1, 0, Str(), 0);
    Tracefile *newer = new Tracefile(Str(path("b.log").c_str()), -1, 0, Str(), 0);

    Tracefile *current = Tracefile::get_current();
    EXPECT_EQ(current, newer);
    // get_current takes a use that free_use must give back.
    Tracefile::free_use(current);

    // Destroying a file that is not on top removes only that file; the newer one stays current.
    Tracefile::destroy(older);
    current = Tracefile::get_current();
    EXPECT_EQ(current, newer) << "closing the older file leaves the newer one current";

    // The newer file is in use: closing it takes it off the stack at once but keeps it alive
    // until the use is released.
    Tracefile::destroy(newer);
    EXPECT_EQ(Tracefile::get_current(), nullptr);
    EXPECT_FALSE(current->isOpen());
    EXPECT_EQ(current->useCount(), 1);
    Tracefile::free_use(current); // deletes it; the sanitizer build checks that nothing leaks
}

TEST_F(TracefileTest, DefaultFileServesWhenTheStackIsEmptyAndIsNeverHandedOutAfterClosing) {
    // Built with the last argument 1 and made the process default, it is what get_current hands
    // out. Once destroyed, get_current returns null instead of it.
    TracefilePtr file(new Tracefile(Str(path().c_str()), -1, 0, Str(), 1));
    Tracefile *raw = file.get();
    Tracefile::setProcessDefault(raw);
    Tracefile *current = Tracefile::get_current();
    EXPECT_EQ(current, raw);
    Tracefile::free_use(current);
    file.reset();
    EXPECT_EQ(Tracefile::get_current(), nullptr);
}

TEST_F(TracefileTest, AThirtyFirstFileIsNotRegistered) {
    std::vector<TracefilePtr> files;
    // One file more than kMaxStackDepth is built; the last is not pushed, so the file at index
    // kMaxStackDepth - 1 stays current.
    for (int i = 0; i < Tracefile::kMaxStackDepth + 1; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        files.emplace_back(new Tracefile(Str(path(name.c_str()).c_str()), -1, 0, Str(), 0));
    }
    Tracefile *current = Tracefile::get_current();
    EXPECT_EQ(current, files[Tracefile::kMaxStackDepth - 1].get());
    Tracefile::free_use(current);
}

// ---- The trace configuration file -------------------------------------------------------

struct ConfigCase {
    const char *name;
    std::string text;
    // Whether tracing is on after reading the text.
    bool on;
    // The expected size limit after raising.
    long limit;
    bool wrap;
    // The expected selection entries, as uppercased names with levels, in table order.
    std::vector<std::pair<std::string, trc_level>> groups;
};

class TraceConfigTest : public TracefileTest {
  protected:
    // Writes the text as trace.cfg and builds the file from it. Trace and dump names are given
    // separately, with the temporary directory as the default location.
    TracefilePtr fromConfig(const std::string &text) {
        const std::string cfg = tmp.write("trace.cfg", text);
        return TracefilePtr(new Tracefile(Str(cfg.c_str()), Str("trace.log"), Str("dump.log"),
                                          Str(tmp.path().c_str())));
    }
};

TEST_F(TraceConfigTest, KeysAndValuesAreReadAsTheFileGivesThem) {
    const std::string padding(2000, ' ');
    // Keys and values are blank- or newline-separated tokens, and an = may join or follow a key. A
    // present file starts from limit 32768, no wrap, no groups and off. A groupmap without a
    // numeric level gets -1, and a non-numeric token after the group is read as a key. Only the
    // first 1999 bytes are read, and a tab does not separate tokens.
    const ConfigCase cases[] = {
        {"all keys",
         "traceon = 1\nsize=1000000\r\nwrap =1 groupmap xd?? 5\ngroupmap K??? -1\n",
         true,
         1000000,
         true,
         {{"XD??", 5}, {"K???", -1}}},
        {"nothing set", "# just words\n", false, 32768, false, {}},
        {"size not a number", "size big traceon 0 wrap 0", false, 32768, false, {}},
        {"size below minimum", "size 100", false, 32768, false, {}},
        {"no limit", "size -1", false, 2147483647, false, {}},
        {"last value wins", "traceon 1 traceon 0 size 40000 size 50000", false, 50000, false, {}},
        {"level missing at end", "groupmap XD??", false, 32768, false, {{"XD??", -1}}},
        {"level not a number", "groupmap XD?? traceon 1", true, 32768, false, {{"XD??", -1}}},
        {"key without value", "traceon", false, 32768, false, {}},
        {"beyond the first 1999 bytes", padding + "traceon 1", false, 32768, false, {}},
        {"a tab belongs to the token", "traceon\t1", false, 32768, false, {}},
    };
    for (const ConfigCase &c : cases) {
        SCOPED_TRACE(c.name);
        TracefilePtr file = fromConfig(c.text);
        EXPECT_EQ(file->isOn(), c.on);
        EXPECT_EQ(file->sizeLimit(), c.limit);
        EXPECT_EQ(file->wraps(), c.wrap);
        ASSERT_EQ(file->selectionCount(), c.groups.size());
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(file->selection(i).name, c.groups[i].first.c_str());
            EXPECT_EQ(file->selection(i).level, c.groups[i].second);
        }
        // Without a path key, the trace file goes into the given directory.
        EXPECT_EQ(file->tracePath(), path().c_str());
    }
}

TEST_F(TraceConfigTest, AtMostTwentyGroupsAreTaken) {
    std::string text;
    for (int i = 0; i < 25; ++i)
        text += "groupmap G" + std::to_string(100 + i) + " 1\n";
    TracefilePtr file = fromConfig(text);
    ASSERT_EQ(file->selectionCount(), 20U);
    // The first twenty are kept in order, so the last is G100 + 19.
    EXPECT_EQ(file->selection(19).name, "G119");
}

TEST_F(TraceConfigTest, PathKeyChoosesTheDirectoryOfBothFiles) {
    std::filesystem::create_directory(tmp.path() / "t");
    const std::string dir = (tmp.path() / "t").string();
    // The path key overrides the given directory for both the trace and the dump file, and the
    // dump file is created at once.
    TracefilePtr file = fromConfig("path " + dir + "\nsize 40000 wrap 1 traceon 1 default 1");
    EXPECT_EQ(file->directory(), dir.c_str());
    EXPECT_EQ(file->tracePath(), (dir + "/trace.log").c_str());
    EXPECT_EQ(file->dumpPath(), (dir + "/dump.log").c_str());
    EXPECT_TRUE(file->isOn());
    EXPECT_TRUE(std::filesystem::exists(dir + "/dump.log"));
    file.reset();
    // Once the file is destroyed, no current file remains.
    EXPECT_EQ(Tracefile::get_current(), nullptr);
}

TEST_F(TraceConfigTest, MissingFileGivesTheDefaults) {
    TracefilePtr file(new Tracefile(Str(tmp.file("none.cfg").c_str()), Str("trace.log"),
                                    Str("dump.log"), Str(tmp.path().c_str())));
    EXPECT_FALSE(file->isOn());
    EXPECT_EQ(file->sizeLimit(), 8388608);
    EXPECT_TRUE(file->wraps());
    ASSERT_EQ(file->selectionCount(), 1U);
    EXPECT_EQ(file->selection(0).name, "????");
    EXPECT_EQ(file->selection(0).level, -1);
    EXPECT_EQ(file->tracePath(), path().c_str());
}

TEST_F(TraceConfigTest, CheckConfigFindsTheSwitchAnywhere) {
    TracefilePtr file = fromConfig("size 40000");
    EXPECT_FALSE(file->isOn());
    // Only the on switch is taken from the rechecked file, and it is found after other keys.
    file->checkConfig(tmp.write("switch.cfg", "path x size 1 traceon=1\n").c_str());
    EXPECT_TRUE(file->isOn());
    file->checkConfig(tmp.write("switch.cfg", "traceon 0").c_str());
    EXPECT_FALSE(file->isOn());
    file->checkConfig(tmp.write("switch.cfg", "traceon 1").c_str());
    // A missing file switches tracing off, undoing the traceon 1 read just before.
    file->checkConfig(tmp.file("missing.cfg").c_str());
    EXPECT_FALSE(file->isOn());
}

} // namespace
} // namespace qv::test
