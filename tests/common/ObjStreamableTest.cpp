/*
 * Checks the text form of stored objects and the reader that parses it back. A frame opens as
 * "<type><version>{\n", or "<type><level><version>{\n" for a nested value frame, and closes as
 * "\n}\n". Numbers and characters inside a frame are each followed by one blank, and a string is
 * its byte count and then its bytes. save and restore handle one Sample field by field in the same
 * order, and SAMPLE_TEXT is the exact text both must agree on for the round-trip, back-to-back and
 * truncation tests. Other cases cover accepted and refused input, stream locale and flags, failed
 * output and ObjVersion.
 */
#include "common/ObjStreamable.h"

#include "common/Str.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <locale>
#include <sstream>

namespace qv::test {
namespace {

// A stored object as a class of the system would write it: its own frame around its fields,
// a counted string, and a nested value frame.
struct Sample {
    int count = 0;
    int offset = 0;
    char mark = 0;
    // Holds a space. It is written as the space plus its separating blank, so after "x " the text
    // has two more blanks before 0.5, and the character reader must take the byte where it stands
    // rather than skip blanks.
    char blank = 0;
    double ratio = 0;
    // Written as its byte count, a blank, then the bytes with no trailing blank; the 11 bytes of
    // sample()'s name run straight into the nested opening in SAMPLE_TEXT.
    Str name;
    // Never set by sample(), so it is written as the count 0 and its blank, alone inside the
    // nested value frame.
    Str empty;
    // Set to INT_MIN and INT_MAX by sample() so the widest integers cross the round trip.
    int low = 0;
    int high = 0;
};

// Writes the outer frame, the six leading fields, a nested value frame holding only the empty
// string, then the two bounds and the outer closing. ASSERT_TRUE here returns from save alone, as
// gtest's fatal assertions do in a void helper, so the calling test then meets a shorter text at
// its comparison.
void save(std::ostream &os, const Sample &s) {
    // Frame texts are built once; the three-number form with level 57 and version 0 gives
    // "<4><57><0>{\n", and the one closing object serves both frames.
    static const ObjStreamableOstream begin(OBJ_DSF_PRINTER, 2);
    static const ObjStreamableOstream valueBegin(OBJ_VALUE, 57, 0);
    static const ObjStreamableOstream end;
    ASSERT_TRUE(begin.outstd(os).isSuccess());
    // The order here must match restore's steps one for one, as the text carries no field names.
    ObjStreamable::outstd(os, s.count);
    ObjStreamable::outstd(os, s.offset);
    ObjStreamable::outstd(os, s.mark);
    ObjStreamable::outstd(os, s.blank);
    ObjStreamable::outstd(os, s.ratio);
    s.name.outstd(os);
    valueBegin.outstd(os);
    s.empty.outstd(os);
    end.outstd(os);
    ObjStreamable::outstd(os, s.low);
    ObjStreamable::outstd(os, s.high);
    ASSERT_TRUE(end.outstd(os).isSuccess());
}

// Reads a Sample back; the first failure is the result.
StatusCode restore(std::istream &is, Sample &s) {
    // Both openings read into the same type and version, so after restore they hold those of the
    // nested frame; level is filled only by the nested opening.
    ObjType_t type{};
    ObjVersion version;
    int level = 0;
    // Each step wraps one read so the list mirrors save line for line; fields read before a
    // failing step keep their values in s.
    for (const std::function<StatusCode()> &step :
         std::initializer_list<std::function<StatusCode()>>{
             [&] { return ObjStreamable::instdBegin(is, type, version); },
             [&] { return ObjStreamable::instd(is, s.count); },
             [&] { return ObjStreamable::instd(is, s.offset); },
             [&] { return ObjStreamable::instd(is, s.mark); },
             [&] { return ObjStreamable::instd(is, s.blank); },
             [&] { return ObjStreamable::instd(is, s.ratio); },
             [&] {
                 // The string read yields no status, so this step always passes; a stream left
                 // short by it is refused by the nested opening read that follows.
                 s.name.instd(is);
                 return SC_SUCCESS;
             },
             [&] { return ObjStreamable::instdBegin(is, type, level, version); },
             [&] {
                 s.empty.instd(is);
                 return SC_SUCCESS;
             },
             [&] { return ObjStreamable::instdEnd(is); },
             [&] { return ObjStreamable::instd(is, s.low); },
             [&] { return ObjStreamable::instd(is, s.high); },
             [&] { return ObjStreamable::instdEnd(is); },
         }) {
        StatusCode status = step();
        if (status.isNotSuccess())
            return status;
    }
    return SC_SUCCESS;
}

// The name holds braces, angle brackets and a line end, all part of the frame syntax, so reading
// it back works only because the string is taken by its count rather than scanned for delimiters.
Sample sample() {
    Sample s;
    s.count = 42;
    s.offset = -7;
    s.mark = 'x';
    s.blank = ' ';
    s.ratio = 0.5;
    s.name = "a {b}\n<c> d";
    s.low = INT_MIN;
    s.high = INT_MAX;
    return s;
}

// The stored form of sample(), written out by hand from the frame grammar.
const std::string SAMPLE_TEXT = "<11><2>{\n"
                                "42 -7 x   0.5 "
                                "11 a {b}\n<c> d"
                                "<4><57><0>{\n"
                                "0 "
                                "\n}\n"
                                "-2147483648 2147483647 "
                                "\n}\n";

TEST(ObjStreamable, OpeningAndClosingTexts) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Runs a writer on a fresh stream, expects success and returns what was written, so the free
    // functions compare just like the prebuilt texts.
    auto written = [](auto write) {
        std::ostringstream os;
        EXPECT_TRUE(write(os).isSuccess());
        return os.str();
    };
    // text() gives the prebuilt frame text; negative levels and versions keep their sign, and the
    // default object is the closing.
    const Case cases[] = {
        {ObjStreamableOstream(OBJ_ATTRIBUTE, 0).text(), "<3><0>{\n"},
        {ObjStreamableOstream(OBJ_VALUE, 20, 0).text(), "<4><20><0>{\n"},
        {ObjStreamableOstream(OBJ_LOG, -1, -7).text(), "<18><-1><-7>{\n"},
        {ObjStreamableOstream().text(), "\n}\n"},
        {written([](std::ostream &os) {
             return ObjStreamable::outstdBeginString(os, OBJ_PRINT_JOB, 1);
         }),
         "<31><1>{\n"},
        {written([](std::ostream &os) {
             return ObjStreamable::outstdBeginString(os, OBJ_VALUE, 62, 0);
         }),
         "<4><62><0>{\n"},
        {written([](std::ostream &os) { return ObjStreamable::outstdEndString(os); }), "\n}\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text, c.expected);
    // length() is the size of the text: "<3><0>{\n" counts 8 bytes, the line end included.
    EXPECT_EQ(ObjStreamableOstream(OBJ_ATTRIBUTE, 0).length(), 8);
}

TEST(ObjStreamable, PrimitiveValues) {
    struct Case {
        std::function<StatusCode(std::ostream &)> write;
        const char *expected;
    };
    const Case cases[] = {
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 12); }, "12 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, -7); }, "-7 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 'q'); }, "q "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 0.5); }, "0.5 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 100.0); }, "100 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 0.0001); }, "0.0001 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 0.00001); }, "1e-05 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 123456.0); }, "123456 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, 1234567.0); }, "1.23457e+06 "},
        {[](std::ostream &os) { return ObjStreamable::outstd(os, -2.25); }, "-2.25 "},
    };
    for (const Case &c : cases) {
        std::ostringstream os;
        EXPECT_TRUE(c.write(os).isSuccess());
        EXPECT_EQ(os.str(), c.expected);
    }
}

// A locale that groups thousands, as a user's locale may: stored numbers must not follow it.
struct GroupingPunct : std::numpunct<char> {
    // With a comma after each group of three digits, 1234567 written through this locale would
    // come out as 1,234,567.
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

// The writer stream is set to hexadecimal with that grouping, yet the expected text has plain
// decimal digits without commas, so the writer formats numbers on its own terms.
TEST(ObjStreamable, NumbersIgnoreTheStreamLocaleAndFlags) {
    std::ostringstream os;
    os.imbue(std::locale(std::locale::classic(), new GroupingPunct));
    os << std::hex;
    ObjStreamable::outstdBeginString(os, OBJ_SERVER, 1234, 5678);
    ObjStreamable::outstd(os, 1234567);
    ObjStreamable::outstd(os, 1234.5);
    EXPECT_EQ(os.str(), "<30><1234><5678>{\n1234567 1234.5 ");

    std::istringstream is(os.str());
    // The reader gets the same locale and, on the next line, the hex flag; 1234 must still come
    // back as the decimal 1234.
    is.imbue(os.getloc());
    is >> std::hex;
    ObjType_t type{};
    int level = 0;
    ObjVersion version;
    int number = 0;
    double real = 0;
    ASSERT_TRUE(ObjStreamable::instdBegin(is, type, level, version).isSuccess());
    ASSERT_TRUE(ObjStreamable::instd(is, number).isSuccess());
    ASSERT_TRUE(ObjStreamable::instd(is, real).isSuccess());
    EXPECT_EQ(level, 1234);
    EXPECT_EQ(version, 5678);
    EXPECT_EQ(number, 1234567);
    EXPECT_EQ(real, 1234.5);
}

TEST(ObjStreamable, StoredObjectMatchesItsHandWrittenFormAndReadsBack) {
    std::ostringstream os;
    // The exact text is compared first, so a change of the format shows here before any read-back
    // failure.
    save(os, sample());
    EXPECT_EQ(os.str(), SAMPLE_TEXT);

    std::istringstream is(SAMPLE_TEXT);
    Sample back;
    ASSERT_TRUE(restore(is, back).isSuccess());
    const Sample expected = sample();
    EXPECT_EQ(back.count, expected.count);
    EXPECT_EQ(back.offset, expected.offset);
    EXPECT_EQ(back.mark, expected.mark);
    EXPECT_EQ(back.blank, expected.blank);
    EXPECT_EQ(back.ratio, expected.ratio);
    EXPECT_EQ(back.name, expected.name);
    EXPECT_TRUE(back.empty.isEmpty());
    EXPECT_EQ(back.low, INT_MIN);
    EXPECT_EQ(back.high, INT_MAX);
    // restore consumed every byte, the outer closing's final line end included, so a following
    // object would start right after it.
    EXPECT_EQ(is.peek(), std::istream::traits_type::eof());
}

TEST(ObjStreamable, ObjectsFollowingEachOtherReadBackInTurn) {
    std::ostringstream os;
    // Two objects written back to back; each restore must stop right after its own closing so the
    // next opening is found.
    save(os, sample());
    Sample second = sample();
    second.count = 43;
    save(os, second);
    std::istringstream is(os.str());
    Sample a, b;
    ASSERT_TRUE(restore(is, a).isSuccess());
    ASSERT_TRUE(restore(is, b).isSuccess());
    EXPECT_EQ(a.count, 42);
    EXPECT_EQ(b.count, 43);
}

// Whatever byte a stored object is cut after, reading it fails; only the final line end of the
// closing text may be missing.
TEST(ObjStreamable, EveryTruncationOfAStoredObjectFails) {
    // length + 1 < size covers every cut from 0 up to size - 2 bytes; the cut that drops only the
    // final line end is checked on its own below.
    for (std::size_t length = 0; length + 1 < SAMPLE_TEXT.size(); ++length) {
        std::istringstream is(SAMPLE_TEXT.substr(0, length));
        Sample back;
        EXPECT_TRUE(restore(is, back).isError()) << "cut after " << length << " bytes";
    }
    std::istringstream nearlyWhole(SAMPLE_TEXT.substr(0, SAMPLE_TEXT.size() - 1));
    Sample back;
    EXPECT_TRUE(restore(nearlyWhole, back).isSuccess());
}

// Each value is written and read through one stream; back starts at 12345 so a read that left it
// untouched would show, and 9 and 10, 99999 and -100000 cross digit counts.
TEST(ObjStreamable, IntegersRoundTrip) {
    for (int value : {0, 1, -1, 9, 10, 99999, -100000, INT_MAX, INT_MIN, INT_MAX - 1}) {
        std::stringstream s;
        ASSERT_TRUE(ObjStreamable::outstd(s, value).isSuccess());
        int back = 12345;
        ASSERT_TRUE(ObjStreamable::instd(s, back).isSuccess());
        EXPECT_EQ(back, value);
    }
}

// Accepted: stray '<' before the real opening, a negative version, a carriage return before the
// line end and a preceding value with its line end.
TEST(ObjStreamable, AcceptedOpenings) {
    struct Case {
        const char *text;
        int type;
        int version;
    };
    const Case cases[] = {
        {"<3><0>{\n", 3, 0},   {"abc <3><0>{\n", 3, 0}, // whatever precedes the opening is passed
                                                        // over
        {"<<<3><0>{\n", 3, 0}, {"<3><-4>{\r\n", 3, -4}, {"7 \n<44><0>{\n", 44, 0},
    };
    for (const Case &c : cases) {
        std::istringstream is(c.text);
        ObjType_t type{};
        // Preset to 99 so a read that stored no version would be caught, since several cases
        // expect 0.
        ObjVersion version = 99;
        EXPECT_TRUE(ObjStreamable::instdBegin(is, type, version).isSuccess()) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(version, c.version) << c.text;
    }
}

using Reader = std::function<StatusCode(std::istream &)>;

// Each reader helper throws away what it read; only the status is checked.
StatusCode readBegin(std::istream &is) {
    ObjType_t type{};
    ObjVersion version;
    return ObjStreamable::instdBegin(is, type, version);
}

StatusCode readBeginLevel(std::istream &is) {
    ObjType_t type{};
    int level = 0;
    ObjVersion version;
    return ObjStreamable::instdBegin(is, type, level, version);
}

StatusCode readInt(std::istream &is) {
    int value = 0;
    return ObjStreamable::instd(is, value);
}

StatusCode readChar(std::istream &is) {
    char value = 0;
    return ObjStreamable::instd(is, value);
}

StatusCode readDouble(std::istream &is) {
    double value = 0;
    return ObjStreamable::instd(is, value);
}

StatusCode readEnd(std::istream &is) { return ObjStreamable::instdEnd(is); }

// Every malformed case, whether cut short, holding wrong characters or numbers outside int, yields
// the same serialization error carrying alternate message number 864.
TEST(ObjStreamable, MalformedFramesAndValuesAreRefused) {
    struct Case {
        const char *what;
        std::string text;
        Reader read;
    };
    const Case cases[] = {
        {"empty stream", "", readBegin},
        {"no opening", "nothing stored here", readBegin},
        {"ends in the type", "<3", readBegin},
        {"ends in the version", "<3><0", readBegin},
        {"ends after the brace", "<3><0>{", readBegin},
        {"letter for the type", "<x><0>{\n", readBegin},
        {"letter for the version", "<3><v>{\n", readBegin},
        {"text between type and version", "<3>junk<0>{\n", readBegin},
        {"text before the brace", "<3><0>junk{\n", readBegin},
        {"text after the brace", "<3><0>{junk\n", readBegin},
        {"type beyond int", "<2147483648><0>{\n", readBegin},
        {"version below int", "<3><-2147483649>{\n", readBegin},
        {"very long number", "<3><" + std::string(100, '9') + ">{\n", readBegin},
        {"repeated bracket, multi-level", "<<4><20><0>{\n", readBeginLevel},
        {"level missing", "<4><0>{\n", readBeginLevel},
        {"ends in the level", "<4><20", readBeginLevel},
        {"integer at the very end", "12", readInt},
        {"integer followed by a letter", "12x ", readInt},
        {"sign alone", "- ", readInt},
        {"letter for an integer", "x ", readInt},
        {"integer beyond int", "2147483648 ", readInt},
        {"no character", "", readChar},
        {"character at the very end", "a", readChar},
        {"character without its blank", "ab", readChar},
        {"blank character followed by a letter", " x ", readChar},
        {"number at the very end", "0.5", readDouble},
        {"two decimal points", "0.5.5 ", readDouble},
        {"letters for a number", "abc ", readDouble},
        {"over-long number", std::string(100, '1') + " ", readDouble},
        {"no closing text", "", readEnd},
        {"line end only", "\n", readEnd},
        {"field left unread", "5 \n}\n", readEnd},
        {"next opening instead of the closing", "\n<3><0>{\n", readEnd},
    };
    for (const Case &c : cases) {
        std::istringstream is(c.text);
        const StatusCode status = c.read(is);
        EXPECT_EQ(status, DPA_E_ISO_SER_UNC_SER_ERR) << c.what;
        EXPECT_EQ(status.getAlternateMsgNumber(), 864UL) << c.what;
    }
}

// The first alternate message carries two inserts: a text naming the reading module and a positive
// number.
TEST(ObjStreamable, ServerErrorNamesThisModule) {
    std::istringstream is("");
    const StatusCode status = readBegin(is);
    ASSERT_NE(status.getAlternateMsgList(), nullptr);
    const auto &inserts = status.getAlternateMsgList()->front().getInserts();
    ASSERT_EQ(inserts.size(), 2U);
    EXPECT_NE(inserts[0].find("ObjStreamable"), std::string::npos);
    EXPECT_GT(std::stoi(inserts[1]), 0);
}

// The type 3 is stored before the bad version is met and stays, while the version keeps its preset
// 9.
TEST(ObjStreamable, ValuesReadBeforeAFailureStayStored) {
    std::istringstream is("<3><x>{\n");
    ObjType_t type{};
    ObjVersion version = 9;
    EXPECT_TRUE(ObjStreamable::instdBegin(is, type, version).isError());
    EXPECT_EQ(type, OBJ_ATTRIBUTE);
    EXPECT_EQ(version, 9);
}

// Values may be preceded by blanks and line ends, closings by tabs and blank lines; a closing may
// end in a carriage return and line end, and the last one needs no line end at all.
TEST(ObjStreamable, AcceptedValuesAndClosings) {
    std::istringstream is("  12\n-7 \t  \n\n}\n\r\n}\r\n\n}");
    int a = 0, b = 0;
    EXPECT_TRUE(ObjStreamable::instd(is, a).isSuccess());
    EXPECT_TRUE(ObjStreamable::instd(is, b).isSuccess());
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -7);
    EXPECT_TRUE(ObjStreamable::instdEnd(is).isSuccess());
    EXPECT_TRUE(ObjStreamable::instdEnd(is).isSuccess());
    EXPECT_TRUE(ObjStreamable::instdEnd(is).isSuccess());
}

// With badbit set, writing a value or the closing through the free functions gives the
// serialization error, while the prebuilt closing object reports the system error with alternate
// number 83.
TEST(ObjStreamable, FailedOutputStreamIsReported) {
    std::ostringstream os;
    os.setstate(std::ios_base::badbit);
    EXPECT_EQ(ObjStreamable::outstd(os, 1), DPA_E_ISO_SER_UNC_SER_ERR);
    EXPECT_EQ(ObjStreamable::outstdEndString(os), DPA_E_ISO_SER_UNC_SER_ERR);
    const StatusCode block = ObjStreamableOstream().outstd(os);
    EXPECT_EQ(block, DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(block.getAlternateMsgNumber(), 83UL);
}

// ObjVersion converts to and from int and streams as a plain integer; a failed read sets failbit
// and leaves the earlier 17 in place.
TEST(ObjVersion, TextFormAndConversions) {
    ObjVersion v(3);
    EXPECT_EQ(static_cast<int>(v), 3);
    v = -2;
    std::ostringstream os;
    os << v;
    EXPECT_EQ(os.str(), "-2");
    std::istringstream is(" 17");
    ObjVersion read;
    is >> read;
    EXPECT_EQ(read, 17);
    std::istringstream bad("x");
    bad >> read;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(read, 17);
}

} // namespace
} // namespace qv::test
