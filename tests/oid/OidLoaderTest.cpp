// The loading of the dictionary while a program starts, and what depends on the process's
// single catalogue database. Each case runs the probe program (tests/support/OidProbe.cpp) in
// a process of its own, with a workspace and an environment of the test's making; a stand-in
// for the message-display command on PATH records the messages it is asked to show.

#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct ProbeRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> shown; // the message-display command's argument lines
};

// Lines of a database record: a definition of OID with KIND and the given further lines.
std::string define(const std::string &oid, int kind, const std::string &references = "",
                   const std::string &classes = "0", const std::string &valueClasses = "0",
                   const std::string &extensions = "0",
                   const std::string &flags = "0 0 1 0 0 0 0 0 0") {
    return "0 " + oid + " " + std::to_string(kind) + " " + flags + " 0\n" +
           (references.empty() ? "NULL NULL NULL NULL NULL" : references) + "\n" + classes + "\n" +
           valueClasses + "\n" + extensions + "\n";
}

std::string extend(const std::string &oid, const std::string &valueClasses) {
    return "1 " + oid + "\nanything\nat all\n" + valueClasses + "\n\n";
}

class LoaderTest : public TempDirTest {
  protected:
    LoaderTest() {
        fs::create_directories(tmp.path() / "bin");
        const std::string program = tmp.write("bin/qvdmsg", "#!/bin/sh\n"
                                                            "echo \"$*\" >> \"$QVDMSG_RECORD\"\n");
        ::chmod(program.c_str(), 0755);
        environment_["PATH"] = tmp.file("bin");
        environment_["QVDMSG_RECORD"] = tmp.file("shown.txt");
        environment_["QVBASE"] = tmp.path().string();
        environment_["QV_OID_DEBUG"] = std::nullopt;
        environment_["LANG"] = std::nullopt;
        environment_["LC_ALL"] = std::nullopt;
        environment_["LC_MESSAGES"] = std::nullopt;
    }

    // Writes FILE (a path inside the workspace) with CONTENT.
    std::string put(const std::string &file, const std::string &content) {
        fs::create_directories((tmp.path() / file).parent_path());
        return tmp.write(file, content);
    }

    void setEnv(const std::string &name, std::optional<std::string> value) {
        environment_[name] = std::move(value);
    }

    ProbeRun probe(const std::vector<std::string> &args) {
        ::unlink(tmp.file("shown.txt").c_str());
        const ProgramRun program = runProgram(tmp, QV_OID_PROBE, args, environment_);
        ProbeRun run;
        if (!program.started) {
            ADD_FAILURE() << "cannot start " << QV_OID_PROBE;
            return run;
        }
        run.exitCode = program.exitCode;
        run.out = program.out;
        run.err = program.err;
        const std::string shown = TempDir::read(tmp.file("shown.txt"));
        for (std::size_t start = 0; start < shown.size();) {
            const std::size_t end = shown.find('\n', start);
            run.shown.push_back(shown.substr(start, end - start));
            start = end == std::string::npos ? shown.size() : end + 1;
        }
        return run;
    }

    EnvironmentChanges environment_;
};

const std::string HEADER = "! OIDDB\n";

TEST_F(LoaderTest, AMissingWorkspaceEndsTheProgramWithItsMessage) {
    struct Case {
        const char *what;
        std::optional<std::string> qvbase;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"unset", std::nullopt, {"529"}},
        {"empty", "", {"529"}},
        {"no folder in the list", ";;", {"188 zov.db"}},
        {"no database", tmp.path().string(), {"188 zov.db", "478"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setEnv("QVBASE", c.qvbase);
        const ProbeRun run = probe({});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.shown, c.shown);
    }
}

TEST_F(LoaderTest, WithoutTheMessageProgramTheMessageGoesToStandardError) {
    setEnv("PATH", tmp.file("nothing-here"));
    setEnv("QVBASE", std::nullopt);
    const ProbeRun run = probe({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("E 5010-529"), std::string::npos) << run.err;
}

TEST_F(LoaderTest, ADatabaseWithADamagedRecordIsRefused) {
    const std::string good = define("1.2.3", 1);
    struct Case {
        const char *what;
        std::string records;
    };
    const Case cases[] = {
        {"a head line without its flags", "0 1.2.3 1 0\nNULL NULL NULL NULL NULL\n0\n0\n0\n"},
        {"a flag that is no number", define("1.2.4", 1, "", "0", "0", "0", "x 0 1 0 0 0 0 0 0")},
        {"an OID that is no OID", define("1.2.x", 1)},
        {"a reference missing", define("1.2.4", 1, "NULL NULL NULL NULL")},
        {"a count larger than its list", define("1.2.4", 1, "", "2 1.2.3")},
        {"a count above 255", define("1.2.4", 1, "", "256")},
        {"a record cut short", "0 1.2.4 1 0 0 1 0 0 0 0 0 0 0\nNULL NULL NULL NULL NULL\n0\n"},
        {"a tab in a line", define("1.2.4", 1, "NULL\tNULL NULL NULL NULL")},
        {"a line too long", define("1.2.4", 1, "", "0" + std::string(1100, ' '))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = put("oids/zov.db", HEADER + good + c.records + good);
        const ProbeRun run = probe({});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("E 5010-189 \"" + path + "\""), std::string::npos) << run.err;
        EXPECT_EQ(run.shown, (std::vector<std::string>{"188 zov.db", "478"}));
    }
}

TEST_F(LoaderTest, ADatabaseWithoutHeaderOrWithAnUndefinedOidIsNoDictionary) {
    put("oids/zov.db", define("1.2.3", 1));
    ProbeRun run = probe({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.shown, (std::vector<std::string>{"188 zov.db", "478"}));

    // 1.2.9 is named as a syntax but never defined.
    put("oids/zov.db", HEADER + define("1.2.3", 1, "1.2.9 NULL NULL NULL NULL"));
    run = probe({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.shown, std::vector<std::string>{"478"});
}

TEST_F(LoaderTest, FoldersFilesAndRecords) {
    // The first folder has no main file, only a further file; the second has the main file
    // (with lines before its header); the third adds an extension. Empty list entries and a
    // trailing '/' are allowed.
    put("a/oids/zov_hp.db", HEADER + define("1.5.1", 5));
    put("b/oids/zov.db",
        "a comment line\n! OIDDB and the rest of the header line\n" +
            define("1.1.1", 1, "1.3.1 1.1.2 NULL NULL NULL", "1 1.4.1", "1 1.5.1") +
            define("1.1.2", 1) + define("1.3.1", 3) + define("1.4.1", 4) + "\n" +
            define("1.5.2", 5) + define("1.5.3", 5) + define("1.2.1", 2, "", "0", "2 1.5.2 1.5.3") +
            extend("1.1.1", "1 1.5.2") +
            // defined again: the later definition holds; an empty value-class line keeps them
            define("1.1.2", 1, "1.3.1 NULL NULL NULL NULL", "1 1.4.1", "0", "0",
                   "3 2 1 0 1 0 1 1 0"));
    put("c/oids/zovsbsd.db", HEADER + extend("1.1.1", "2 1.5.3 1.5.1"));
    setEnv("QVBASE", ";" + tmp.file("a") + ";;" + tmp.file("b") + "/;" + tmp.file("c"));

    const ProbeRun run = probe({"show", "1.1.1", "1.1.2", "1.2.1", "1.9.9", "kinds"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "loaded\n"
              "1.1.1 kind=1 card=0 flags=0x801 syntax=1.3.1 oc=1.4.1 vc=1.5.1,1.5.2,1.5.3,1.5.1 "
              "ext=-\n"
              "1.1.2 kind=1 card=3 flags=0x26899 syntax=1.3.1 oc=1.4.1 vc=- ext=-\n"
              "1.2.1 kind=2 card=0 flags=0x802 syntax=Invalid Oid oc=- vc=1.5.2,1.5.3 ext=-\n"
              "1.9.9 unknown\n"
              "0 2 1 1 1 3\n");
    EXPECT_TRUE(run.shown.empty());
}

TEST_F(LoaderTest, TheDebugFileFollowsTheLoading) {
    const std::string path = put("oids/zov.db", HEADER + define("1.2.3", 1));
    setEnv("QV_OID_DEBUG", tmp.file("debug.txt"));
    const ProbeRun run = probe({});
    EXPECT_EQ(run.exitCode, 0);
    const std::string debug = TempDir::read(tmp.file("debug.txt"));
    EXPECT_NE(debug.find("Accessing " + path + ", result=0\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("== Processing file: " + path + " ==\n"), std::string::npos);
    EXPECT_NE(debug.find(" = 1.2.3\n"), std::string::npos);
    EXPECT_NE(debug.find("Unable to open file: " + tmp.file("oids/zov_hp.db")), std::string::npos);
}

// The interning table's start slot of a run of arcs, as the dictionary documents it.
std::uint32_t slotOf(const std::vector<std::uint32_t> &arcs) {
    std::uint32_t h = 0;
    for (std::uint32_t a : arcs)
        h = (h + a) << 8;
    return h % 5501;
}

TEST_F(LoaderTest, TheCreationPathRefusesClashesAndLongProbes) {
    // Eleven OIDs 1.7.n that start on one slot: the eleventh would lie ten slots on.
    std::vector<std::string> crowd;
    const std::uint32_t slot = slotOf({1, 7, 1});
    for (std::uint32_t n = 1; crowd.size() < 11; ++n)
        if (slotOf({1, 7, n}) == slot)
            crowd.push_back("1.7." + std::to_string(n));
    std::string records = HEADER;
    for (const std::string &oid : crowd)
        records += define(oid, 2);
    // The same arcs written differently clash with the first text; the record is skipped.
    records += define("1.7.01", 2);
    put("oids/zov.db", records);

    const ProbeRun run = probe({"show", crowd[9], crowd[10], "1.7.01", "1.7.1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(crowd[9] + " kind=2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(crowd[10] + " unknown"), std::string::npos);
    EXPECT_NE(run.out.find("1.7.01 kind=2"), std::string::npos); // the arcs of 1.7.1
    // Two internal errors: the long probe and the clash.
    std::size_t errors = 0;
    for (std::size_t at = run.err.find("5010-069"); at != std::string::npos;
         at = run.err.find("5010-069", at + 1))
        ++errors;
    EXPECT_EQ(errors, 2U) << run.err;
}

TEST_F(LoaderTest, ADefaultOidWithoutThePlaceholderIsTheUnknownOid) {
    put("oids/zov.db", HEADER + define("1.2.3", 1));
    const ProbeRun run = probe({"default"});
    EXPECT_EQ(run.out, "loaded\ndefault Invalid Oid\n");
}

TEST_F(LoaderTest, ExtensionsRestrictTheAssociations) {
    // Value classes P and Q; products R1, R2 of Q; the class T with N1 (extension R1), N2 and
    // N3 (extension R2); the object class C with attributes A1 (R1), A2 and A3 (R2).
    put("oids/zov.db",
        HEADER + define("1.5.1", 5) + define("1.5.2", 5) + define("1.5.3", 5) +
            define("1.6.1", 2, "", "0", "1 1.5.2") + define("1.6.2", 2, "", "0", "1 1.5.2") +
            define("1.7.1", 2, "", "0", "1 1.5.3", "1 1.6.1") +
            define("1.7.2", 2, "", "0", "1 1.5.3") +
            define("1.7.3", 2, "", "0", "1 1.5.3", "1 1.6.2") + define("1.4.1", 4) +
            define("1.8.1", 1, "", "1 1.4.1", "0", "1 1.6.1") + define("1.8.2", 1, "", "1 1.4.1") +
            define("1.8.3", 1, "", "1 1.4.1", "0", "1 1.6.2"));
    const ProbeRun run = probe({"vcassoc", "1.5.3", "vcassoc", "1.5.3", "1.6.1", "ocassoc", "1.4.1",
                                "ocassoc", "1.4.1", "1.6.1", "enum", "1.4.1", "values", "1.5.3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "loaded\n"
                       "vcassoc 1.7.1 1.7.2 1.7.3\n"
                       "vcassoc 1.7.1 1.7.2\n"
                       "ocassoc 1.8.1 1.8.2 1.8.3\n"
                       "ocassoc 1.8.1 1.8.2\n"
                       "enum 1.8.2\n"
                       "values 1.7.1 1.7.2 1.7.3\n");
}

class CatalogueLocaleTest : public LoaderTest {
  protected:
    CatalogueLocaleTest() {
        put("oids/zov.db", HEADER + define("1.2.3", 1) + define("1.2.4", 2));
        put("nls/en_US/Qv/zovoid.cat", "!VERSION 1\n"
                                       "colour 1.2.3 color \"The colour\"\n"
                                       "hue 1.2.3 \x02\n"
                                       "red 1.2.4 red 113\n");
        put("nls/de_DE/Qv/zovoid.cat", "!VERSION 1\n"
                                       "farbe 1.2.3 \"die Farbe\" \"Die Farbe\"\n"
                                       "rot 1.2.4\n");
    }
};

TEST_F(CatalogueLocaleTest, EachLocaleHasItsOwnTexts) {
    const ProbeRun run = probe({"text",  "de_DE", "1.2.3", "text", "en_US", "1.2.3", "text",
                                "fr_FR", "1.2.3", "text",  "NULL", "1.2.4", "find",  "1",
                                "de_DE", "farb",  "find",  "1",    "en_US", "col",   "find",
                                "1",     "en_US", "farbe", "find", "1",     "en_US", "hu"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // de_DE came first (the primary set); en_US is the secondary; a third locale is served by
    // the primary; no locale is the primary.
    EXPECT_EQ(run.out, "loaded\n"
                       "0 farbe|die Farbe|Die Farbe|\n"
                       "1 colour|color|The colour|hue\n"
                       "0 farbe|die Farbe|Die Farbe|\n"
                       "0 rot|rot|no description specified|\n"
                       "1.2.3\n"
                       "1.2.3\n"
                       "none\n"
                       "1.2.3\n");
}

TEST_F(CatalogueLocaleTest, TheProcessLanguageAndTheEnglishFallback) {
    setEnv("LANG", "de_DE.UTF-8");
    ProbeRun run = probe({"text", "NULL", "1.2.3"});
    EXPECT_EQ(run.out, "loaded\n0 farbe|die Farbe|Die Farbe|\n");

    // A locale without catalogues of its own reads the English ones.
    run = probe({"text", "it_IT", "1.2.3", "text", "en_US", "1.2.3"});
    EXPECT_EQ(run.out, "loaded\n0 colour|color|The colour|hue\n1 colour|color|The colour|hue\n");
}

TEST_F(CatalogueLocaleTest, AMessageNumberedByAnOidsDescriptor) {
    setEnv("LANG", "en_US.UTF-8");
    const ProbeRun run = probe({"message", "1.2.4", "message", "1.2.3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // "The colour" is no number: message 0.
    EXPECT_EQ(run.out, "loaded\nmessage 113\nmessage 0\n");
}

} // namespace
} // namespace qv::test
