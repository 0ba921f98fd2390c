// The text catalogues: entries and their word-wise matching, tables and their index, the reading
// of catalogue files, and the search of a catalogue database. The tests write catalogues into
// private workspaces; what they write into the dictionary's text sets is put back afterwards.

#include "oid/tOidDatabase.h"
#include "common/RecordingLog.h"
#include "oid/OidConstants.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// A pattern matches when each of its hyphen-separated words begins the name's word in the same
// position, with letters folded. The name may have more words than the pattern but not fewer. So
// ab-c fits abcd-cat-dog, while ab does not fit a-b because ab is not a prefix of a.
TEST(tOid, WordWiseAbbreviations) {
    struct Case {
        const char *pattern;
        const char *name;
        int match;
    };
    const Case cases[] = {
        {"ab-c", "abcd-cat", 1},     {"ab-c", "abcd-cat-dog", 1},   {"ab-c", "abcd", 0},
        {"AB", "abcd-cat", 1},       {"abcd-cat-x", "abcd-cat", 0}, {"ab-c", "abcx-dog", 0},
        {"abcd-cat", "abcd-cat", 1}, {"abcde", "abcd", 0},          {"ab", "a-b", 0},
        {"\xe9t", "\xc9t\xe9", 0}, // only A to Z fold
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(tOid(Str(c.name), nullptr).isPossibleMatch(Str(c.pattern), 0), c.match);
    }
    // With the second argument set to 1, a difference in case alone refuses the match.
    EXPECT_EQ(tOid(Str("Job-Name"), nullptr).isPossibleMatch(Str("job-name"), 1), 0);
    EXPECT_EQ(tOid(Str("job-name"), nullptr).isPossibleMatch(Str("job-name"), 1), 1);
}

TEST(tOid, KeysAndWordCounts) {
    // The key takes the lower-cased first letter of each word, here of the first four only: J, s,
    // R, x give jsrx and the y is dropped. wordCount counts hyphens, so a single word gives 0.
    EXPECT_STREQ(tOid(Str("Job-state-Reasons-x-y"), nullptr).key(), "jsrx");
    EXPECT_STREQ(tOid(Str("Plex"), nullptr).key(), "p");
    EXPECT_STREQ(tOid(Str(""), nullptr).key(), "");
    EXPECT_EQ(tOid::wordCount("a-b-c"), 2);
    EXPECT_EQ(tOid::wordCount("abc"), 0);
}

TEST(tOidTable, HoldsOneEntryLessThanItsCapacity) {
    // A table of size 32 stores 31 entries; append returns 1 or 0 and refuses the 32nd. An index
    // outside the stored range, including -1 and one past the size, gives a placeholder named
    // Invalid Oid with no node: get() is null, yet operator-> still reaches the placeholder.
    tOidTable table(32);
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(table.append(new tOid(Str("name"), nullptr)), 1);
    tOid refused(Str("one-too-many"), nullptr);
    EXPECT_EQ(table.append(&refused), 0);
    EXPECT_EQ(table.count(), 31);
    EXPECT_EQ(table.size(), 32);
    EXPECT_EQ(table[31].get(), nullptr);
    EXPECT_STREQ(table[31]->name().ptr(), "Invalid Oid");
    EXPECT_STREQ(table[-1]->name().ptr(), "Invalid Oid");
    EXPECT_EQ(table[99]->node(), nullptr);
}

TEST(tOidTable, SortedByFirstCharacterAndIndexed) {
    tOidTable table(16);
    for (const char *name : {"beta", "Alpha-x", "gamma", "alpha", "b-c", "Beta-a", "0-zero"})
        table.append(new tOid(Str(name), nullptr));
    // The expected order folds case and puts digits first, so alpha comes before Alpha-x and b-c
    // before beta.
    table.sort();
    std::vector<std::string> order;
    for (int i = 0; i < table.count(); ++i)
        order.emplace_back(table[i]->name().ptr());
    EXPECT_EQ(order, (std::vector<std::string>{"0-zero", "alpha", "Alpha-x", "b-c", "beta",
                                               "Beta-a", "gamma"}));

    // The index maps a pattern's first character, case folded, to a half-open range: B-x gives 3
    // to 6, the three b entries. A character with no entries, or an empty pattern, gives the empty
    // range at count(), which is 7.
    const tOidTableCache index(table);
    struct Range {
        const char *pattern;
        int start;
        int end;
    };
    const Range ranges[] = {{"a", 1, 3}, {"B-x", 3, 6}, {"g", 6, 7},
                            {"0", 0, 1}, {"z", 7, 7},   {"", 7, 7}};
    for (const Range &r : ranges) {
        SCOPED_TRACE(r.pattern);
        EXPECT_EQ(index.findStart(Str(r.pattern)), r.start);
        EXPECT_EQ(index.findEnd(Str(r.pattern)), r.end);
    }
}

// Keeps the texts of every node and puts them back when the test ends.
class CatalogueTest : public TempDirTest {
  protected:
    // Takes a snapshot of both text sets of every node in every kind list, under the dictionary
    // mutex, because the catalogue reads in these tests overwrite them.
    void SetUp() override {
        ScopedMutex lock(OidProfile::db_mutex);
        for (SimpleList<OidData_t *> *list : OidProfile::OidDatabase) {
            SimpleListIterator it(*list);
            while (void *item = it.next()) {
                OidData_t *node = *static_cast<OidData_t **>(item);
                saved_.emplace(node, Saved{node->texts[0], node->texts[1]});
            }
        }
    }
    // Writes the saved sets back so that names read from test catalogues do not reach later tests.
    void TearDown() override {
        for (auto &[node, texts] : saved_) {
            node->texts[0] = texts.primary;
            node->texts[1] = texts.secondary;
        }
    }

    // Writes a catalogue file into the workspace folder of LOCALE and returns its path.
    std::string writeCatalogue(const std::string &locale, const std::string &content,
                               const std::string &name = "zovoid.cat") {
        // Creates nls/LOCALE/Qv under the workspace, the layout a database searches once QVBASE
        // points at the workspace.
        std::filesystem::create_directories(tmp.path() / "nls" / locale / "Qv");
        return tmp.write("nls/" + locale + "/Qv/" + name, content);
    }

    static std::string text(const Oid &oid) { return oid.getDottedText().ptr(); }

    struct Saved {
        OidTextData_t primary;
        OidTextData_t secondary;
    };
    std::map<OidData_t *, Saved> saved_;
};

// Reads one file into fresh tables and text set 1.
struct Read {
    // allocate_table must run first to provide fresh tables; processFile then stores entries there
    // and fills text set 1 of each node it names.
    explicit Read(const std::string &path) {
        tOidDatabase::allocate_table(tables);
        result = tOidDatabase::processFile(Str(path.c_str()), tOidDatabase::TOID_SECONDARY, tables);
    }
    int entries() const {
        int n = 0;
        for (const auto &table : tables)
            n += table->count();
        return n;
    }
    tOidDatabase::Tables tables;
    tOidDatabase::tOidError_t result;
};

const OidTextData_t &secondaryTexts(const Oid &oid) { return oid.getOidData()->texts[1]; }

// Lines before the header are skipped, as are comments, blank lines and a CR before the newline.
// Quotes let a field hold blanks or !, an unquoted ! ends the line, and an unclosed quote runs to
// the end of the line. The PREFIX= line and the undefined OID give no entry and no log record, so
// six of the eight entry lines count.
TEST_F(CatalogueTest, EntryLinesAndTheirFields) {
    const std::string path = writeCatalogue(
        "xx_XX", "junk before the header\n"
                 "!VERSION   1\n"
                 "! a comment\n"
                 "   \n"
                 "\n"
                 "plain " +
                     text(ID_ATT_JOB_NAME) + "\r\n" + "\"two words\" " + text(ID_ATT_JOB_COMMENT) +
                     " \"syn onym\" \"says ! this\"\n" + "named\"" + text(ID_ATT_COPY_COUNT) +
                     "\"   other-name\n" + "cut " + text(ID_VAL_TRUE) +
                     " !synonym and descriptor dropped\n" + "self " + text(ID_VAL_FALSE) +
                     " \x01whatever \"unclosed descriptor\n" + "also-plex " + text(ID_ATT_PLEX) +
                     " \x02 ignored\n" + "prefix " + text(ID_ATT_SIDES) +
                     " x \"PREFIX= inside\"\n" + "unknown 1.0.10175.1.3.1.9999\n");
    RecordingLog log;
    const Read read(path);
    EXPECT_EQ(read.result, tOidDatabase::TOID_SUCCESS);
    EXPECT_TRUE(log.records.empty());
    EXPECT_EQ(read.entries(), 6);
    EXPECT_EQ(read.tables[0]->count(), 1); // the alias
    EXPECT_EQ(read.tables[1]->count(), 3);
    EXPECT_EQ(read.tables[2]->count(), 2);

    struct Expected {
        const Oid *oid;
        const char *name;
        const char *synonym;
        const char *descriptor;
    };
    const Expected expected[] = {
        {&ID_ATT_JOB_NAME, "plain", "plain", "no description specified"},
        {&ID_ATT_JOB_COMMENT, "two words", "syn onym", "says ! this"},
        {&ID_ATT_COPY_COUNT, "named", "other-name", "no description specified"},
        {&ID_VAL_TRUE, "cut", "cut", "no description specified"},
        {&ID_VAL_FALSE, "self", "self", "unclosed descriptor"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        const OidTextData_t &t = secondaryTexts(*e.oid);
        EXPECT_EQ(t.filled, 1);
        EXPECT_STREQ(t.name.ptr(), e.name);
        EXPECT_STREQ(t.synonym.ptr(), e.synonym);
        EXPECT_STREQ(t.descriptor.ptr(), e.descriptor);
    }
    // The also-plex line goes to table 0 and becomes a synonym of PLEX instead of its name.
    const OidTextData_t &plex = secondaryTexts(ID_ATT_PLEX);
    ASSERT_EQ(plex.synonyms.getNumElems(), 1);
    EXPECT_STREQ(plex.synonyms.head()->ptr(), "also-plex");
}

TEST_F(CatalogueTest, RefusedFilesAndLines) {
    const std::string good = "first " + text(ID_ATT_JOB_NAME) + "\n";
    struct Case {
        const char *what;
        std::string content;
        tOidDatabase::tOidError_t result;
        unsigned long message; // 0: none
        int entries;
    };
    // A file with no header, or with an empty version, reads nothing yet succeeds. Any other
    // version, even one followed by a trailing blank, refuses the whole file. A bad line logs
    // once, with the path as the first insert, and ends the read: the good line after it is never
    // stored, so each such case holds one entry.
    const Case cases[] = {
        {"no header", good, tOidDatabase::TOID_SUCCESS, 0, 0},
        {"an empty version", "!VERSION  \n" + good, tOidDatabase::TOID_SUCCESS, 0, 0},
        {"another version", "!VERSION 2\n" + good, tOidDatabase::TOID_WRONG_VERSION, 515, 0},
        {"a trailing blank", "!VERSION 1 \n" + good, tOidDatabase::TOID_WRONG_VERSION, 515, 0},
        {"a name alone", "!VERSION 1\n" + good + "lonely\n" + good, tOidDatabase::TOID_SUCCESS, 189,
         1},
        {"a long line", "!VERSION 1\n" + good + "x " + std::string(600, 'y') + "\n" + good,
         tOidDatabase::TOID_SUCCESS, 189, 1},
        {"a long field", "!VERSION 1\n" + good + std::string(256, 'n') + " 1.2\n",
         tOidDatabase::TOID_SUCCESS, 189, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeCatalogue("xx_XX", c.content);
        RecordingLog log;
        const Read read(path);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.entries(), c.entries);
        if (c.message == 0) {
            EXPECT_TRUE(log.records.empty());
            continue;
        }
        ASSERT_EQ(log.records.size(), 1U);
        EXPECT_EQ(log.records[0].number, c.message);
        EXPECT_EQ(log.records[0].inserts.front(), path);
        EXPECT_EQ(log.records[0].severity, LOG_SEV_ERROR);
        if (c.message == 515) {
            EXPECT_EQ(log.records[0].inserts.back(), "1");
        }
    }

    RecordingLog log;
    // A missing file gives TOID_CANNOT_OPEN and one log record.
    const Read missing(tmp.file("absent.cat"));
    EXPECT_EQ(missing.result, tOidDatabase::TOID_CANNOT_OPEN);
    ASSERT_EQ(log.records.size(), 1U);
    EXPECT_EQ(log.records[0].number, 188UL);
}

TEST_F(CatalogueTest, AFullTableRefusesFurtherEntries) {
    // The object-class table takes 31 entries; lines for the same OID each make an entry.
    std::string content = "!VERSION 1\n";
    // 34 lines for a 31-entry table: the last three are refused with one record each and leave the
    // texts that class-30 wrote.
    for (int i = 0; i < 34; ++i)
        content += "class-" + std::to_string(i) + " " + text(ID_OC_JOB) + "\n";
    RecordingLog log;
    const Read read(writeCatalogue("xx_XX", content));
    EXPECT_EQ(read.result, tOidDatabase::TOID_SUCCESS);
    EXPECT_EQ(read.tables[OID_TYPE_OBJECT_CLASS]->count(), 31);
    ASSERT_EQ(log.records.size(), 3U);
    EXPECT_EQ(log.records[0].number, 69UL);
    // The last line that was stored wrote the texts.
    EXPECT_STREQ(secondaryTexts(ID_OC_JOB).name.ptr(), "class-30");
}

TEST_F(CatalogueTest, CleaningATextSetLeavesTheOther) {
    OidData_t *node = ID_ATT_JOB_NAME.getOidData();
    for (OidTextData_t &texts : node->texts) {
        texts.filled = 1;
        texts.aux = 7;
    }
    // CleanText(1) resets filled and aux in set 1 only; TearDown then restores the node's texts.
    OidProfile().CleanText(1);
    EXPECT_EQ(node->texts[1].filled, 0);
    EXPECT_EQ(node->texts[1].aux, 0);
    EXPECT_EQ(node->texts[0].filled, 1);
    EXPECT_EQ(node->texts[0].aux, 7);
}

TEST_F(CatalogueTest, SearchingADatabase) {
    ScopedEnvironment env;
    // QVBASE points at the workspace so the database reads the catalogues written here, both
    // zovoid.cat and zov_hp.cat from the locale folder. Built for en_US, the database fills the
    // primary set and leaves the secondary one unused until load.
    env.set("QVBASE", tmp.path().c_str());
    writeCatalogue("en_US",
                   "!VERSION 1\n"
                   "job-name " +
                       text(ID_ATT_JOB_NAME) + "\n" + "job-name-alias " + text(ID_ATT_JOB_NAME) +
                       " \x02\n" + "job-nice " + text(ID_ATT_JOB_NAME) + "\n" + "job-notes " +
                       text(ID_ATT_JOB_COMMENT) + "\n" + "jolly " + text(ID_VAL_TRUE) + "\n");
    writeCatalogue("en_US", "!VERSION 1\nj-extra " + text(ID_ATT_JOB_COPIES) + "\n", "zov_hp.cat");
    tOidDatabase db(Str("en_US"));
    EXPECT_STREQ(db.getLocale(tOidDatabase::TOID_PRIMARY).ptr(), "en_US");
    EXPECT_FALSE(db.isInUse(tOidDatabase::TOID_SECONDARY));

    // Returns each hit as name=dotted text/separators. FOUND starts with a dummy item, so its
    // absence shows that the call clears the list.
    auto search = [&](const char *pattern, oid_type_t kind) {
        SimpleList<FoundItem> found;
        found.insert(FoundItem{}); // emptied first
        db.searchForOid(Str(pattern), found, tOidDatabase::TOID_SECONDARY, kind, TOID_SEARCH_NAME);
        std::vector<std::string> out;
        SimpleListIterator it(found);
        while (void *item = it.next()) {
            const auto *f = static_cast<FoundItem *>(item);
            out.push_back(std::string(f->name.ptr()) + "=" + f->node->text.ptr() + "/" +
                          std::to_string(f->separators));
        }
        return out;
    };
    // The alias table first, each OID once; only the kind asked for.
    EXPECT_EQ(search("job-n", OID_TYPE_ATTRIBUTE),
              (std::vector<std::string>{"job-name-alias=" + text(ID_ATT_JOB_NAME) + "/2",
                                        "job-notes=" + text(ID_ATT_JOB_COMMENT) + "/0"}));
    EXPECT_EQ(search("j", OID_TYPE_VALUE),
              (std::vector<std::string>{"jolly=" + text(ID_VAL_TRUE) + "/0"}));
    EXPECT_EQ(search("j-e", OID_TYPE_ATTRIBUTE), // from the second file
              (std::vector<std::string>{"j-extra=" + text(ID_ATT_JOB_COPIES) + "/0"}));
    // An empty pattern matches nothing, and so does a first letter that has no entries.
    EXPECT_TRUE(search("", OID_TYPE_ATTRIBUTE).empty());
    EXPECT_TRUE(search("x", OID_TYPE_ATTRIBUTE).empty());

    // A second locale without a folder of its own reads the en_US files under its own name.
    EXPECT_EQ(db.load(Str("fr_FR")), tOidDatabase::TOID_SUCCESS);
    EXPECT_STREQ(db.getLocale(tOidDatabase::TOID_SECONDARY).ptr(), "fr_FR");
    EXPECT_EQ(search("jol", OID_TYPE_VALUE).size(), 1U);
    // The load rewrote text set 1 from the en_US files, so TRUE's secondary name is now jolly.
    EXPECT_STREQ(secondaryTexts(ID_VAL_TRUE).name.ptr(), "jolly");

    // Without QVBASE a load finds nothing.
    env.set("QVBASE", nullptr);
    // A load without QVBASE fails with TOID_NO_QVBASE.
    EXPECT_EQ(db.load(Str("de_DE")), tOidDatabase::TOID_NO_QVBASE);
    EXPECT_TRUE(search("jol", OID_TYPE_VALUE).size() == 1U); // the primary set answers
}

} // namespace
} // namespace qv::test
