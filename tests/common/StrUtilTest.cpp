/*
 * Checks the StrUtil text helpers: splitting qualified names into server and instance, writing the
 * archive form of a value and reading it back, quoting arguments and command lines for each
 * purpose, and putting a dash option before each argument. Each helper edits its Str in place and
 * answers 1 or 0, and each table gives that result next to the expected bytes. The last test runs
 * in a Shift-JIS locale, where the second byte of a character can equal a backslash.
 */
#include "common/StrUtil.h"

#include <string>

#include <gtest/gtest.h>

#include "support/ScopedLocale.h"

#include "StrTestSupport.h"

namespace qv {
namespace {

using test::ScopedLocale;
using test::text;

TEST(StrUtilNames, SplitsQualifiedNames) {
    struct Case {
        const char *qualified;
        const char *server;
        const char *instance;
    };
    // The server is what precedes the last colon, unless a slash follows that colon, in which case
    // the server is empty and the instance is what follows the slash. A name with no colon, even
    // "dir/", is all instance, and both calls answer 1 even for empty input, overwriting "stale".
    const Case cases[] = {
        {"srv:obj", "srv", "obj"}, {"obj", "", "obj"},   {"a/b:c", "a/b", "c"}, {"a:b/c", "", "c"},
        {"h:1:job", "h:1", "job"}, {"dir/", "", "dir/"}, {":obj", "", "obj"},   {"", "", ""},
    };
    for (const auto &c : cases) {
        Str server("stale"), instance("stale");
        EXPECT_EQ(StrUtil::GetServerName(Str(c.qualified), server), 1);
        EXPECT_EQ(StrUtil::GetInstanceName(Str(c.qualified), instance), 1);
        EXPECT_EQ(text(server), c.server) << c.qualified;
        EXPECT_EQ(text(instance), c.instance) << c.qualified;
    }
}

TEST(StrUtilArchive, FormatsValuesForSavedText) {
    struct Case {
        const char *value;
        const char *archived;
    };
    // Values with a blank, tab, equals sign or either kind of quote are wrapped in double quotes
    // with inner quotes escaped, and C:\dir also comes out quoted with its backslash doubled; a #
    // outside quotes gets a backslash instead, and text in braces or empty text is left alone.
    const Case cases[] = {
        {"a b", "\"a b\""},
        {"x#y", "x\\#y"},
        {"C:\\dir", "\"C:\\\\dir\""}, // two backslashes in a row make it quoted
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"{a b}", "{a b}"},
        {"a=b", "\"a=b\""},
        {"plain", "plain"},
        {"", ""},
        {"tab\there", "\"tab\there\""},
        {"it's", "\"it's\""},
    };
    for (const auto &c : cases) {
        Str value(c.value);
        EXPECT_EQ(StrUtil::FormatArchiveValue(value), 1);
        EXPECT_EQ(text(value), c.archived) << c.value;
    }
}

TEST(StrUtilArchive, ReadsOneValueUpToTheDelimiter) {
    struct Case {
        const char *source;
        int start;
        int result;
        int pos;
        const char *out;
    };
    // Reading stops at the first unescaped blank outside quotes, and pos is left on it; the result
    // is 1 when a blank ended the value and 0 when the text ran out. A pair of backslashes
    // collapses to one, an odd one escapes the next character, and a quoted value keeps its quotes
    // and escapes.
    const Case cases[] = {
        {"x\\#y z", 0, 1, 4, "x#y"},
        {"\"a b\" c", 0, 1, 5, "\"a b\""},
        {"\"say \\\"hi\\\"\" n", 0, 1, 12, "\"say \\\"hi\\\"\""},
        {"a\\\\\\\\b", 0, 0, 6, "a\\\\b"},
        {"a\\\\\\#", 0, 0, 5, "a\\#"}, // a third backslash escapes again
        {"k v", 2, 0, 3, "v"},
        {"'a b' c", 0, 1, 5, "'a b'"},
    };
    for (const auto &c : cases) {
        Str out("stale");
        int pos = c.start;
        EXPECT_EQ(StrUtil::DeformatArchiveValue(Str(c.source), pos, out), c.result) << c.source;
        EXPECT_EQ(pos, c.pos) << c.source;
        EXPECT_EQ(text(out), c.out) << c.source;
    }
}

// Round trip: after a formatted value and one more word, reading must give back the original once
// the caller strips the surrounding double quotes.
TEST(StrUtilArchive, ValuesComeBackFromTheirArchiveForm) {
    for (const char *value : {"x#y", "C:\\dir\\#1", "plain", "a\\\\b", "\\#"}) {
        Str archived(value);
        StrUtil::FormatArchiveValue(archived);
        Str line(archived);
        line += " next";
        Str out;
        int pos = 0;
        EXPECT_EQ(StrUtil::DeformatArchiveValue(line, pos, out), 1);
        // Quotes stay for the caller to remove.
        Str inner(out);
        if (out.numSyms() > 1 && out[0] == '"')
            out.subString(inner, 1, out.numSyms() - 2);
        EXPECT_EQ(text(inner), value) << text(archived);
    }
}

TEST(StrUtilQuoting, EnquotesAsThePurposeNeeds) {
    using E = StrUtil::EscapeBool;
    using P = StrUtil::FormatPurpose;
    struct Case {
        const char *text;
        int escape;
        int purpose;
        const char *result;
    };
    // Purpose 2 quotes on ; | ` quotes and blanks but not on =, purpose 0 or 1 quotes on blanks
    // but not on ;, and purpose 3 quotes the whole line when it holds a blank. Escape 0 doubles
    // every backslash and escape 1 leaves them as they are.
    const Case cases[] = {
        // One argument of a command line.
        {"abc", 1, 2, "abc"},
        {"a;b", 1, 2, "\"a;b\""},
        {"a\\b c", 0, 2, "\"a\\\\b c\""},
        {"a\\b", 0, 2, "a\\\\b"}, // backslashes doubled even when no quotes are needed
        {"a\\b c", 1, 2, "\"a\\b c\""},
        {"x|y", 1, 2, "\"x|y\""},
        {"say \"hi\"", 1, 2, "\"say \\\"hi\\\"\""},
        {"a`b", 1, 2, "\"a`b\""},
        {"a=b", 1, 2, "a=b"},
        // The archive form.
        {"a b", 0, 0, "\"a b\""},
        {"a\\b c", 0, 1, "\"a\\\\b c\""},
        {"a\\b c", 1, 1, "\"a\\b c\""},
        {"a;b", 1, 0, "a;b"},
        {"a\\\\b", 1, 0, "\"a\\\\b\""},
        {"{x y}", 0, 0, "{x y}"},
        // A whole command line.
        {"prog -x", 0, 3, "\"prog -x\""},
        {"prog", 0, 3, "prog"},
        // Any other purpose changes nothing.
        {"a b", 0, 7, "a b"},
    };
    for (const auto &c : cases) {
        Str s(c.text);
        EXPECT_EQ(
            StrUtil::EnquoteIfNecessary(s, static_cast<E>(c.escape), static_cast<P>(c.purpose)), 1);
        EXPECT_EQ(text(s), c.result)
            << c.text << " escape " << c.escape << " purpose " << c.purpose;
    }
}

TEST(StrUtilQuoting, ShellReadyCommandsAreWrappedWhole) {
    struct Case {
        const char *command;
        const char *result;
    };
    // The whole command becomes one quoted word with each inner double quote escaped; even an
    // empty command gives a pair of quotes.
    const Case cases[] = {
        {"prog \"a b\" c", "\"prog \\\"a b\\\" c\""},
        {"p \"x\\\"y\"", "\"p \\\"x\\\\\\\"y\\\"\""}, // backslash-quote inside a passage
        {"p x\\\"y", "\"p x\\\\\"y\""},               // outside: only the quote is escaped
        {"", "\"\""},
    };
    for (const auto &c : cases) {
        Str s(c.command);
        EXPECT_EQ(StrUtil::FormatShellReadyCommand(s), 1);
        EXPECT_EQ(text(s), c.result) << c.command;
    }
}

TEST(StrUtilQuoting, DashArgumentsGoInFrontOfTheValues) {
    using T = StrUtil::DashArgType;
    using B = StrUtil::DashArgBlanks;
    struct Case {
        const char *args;
        int type;
        int blanks;
        int result;
        const char *out;
    };
    // Type 0 joins each dash option and its values into one quoted word after the prefix, and
    // words before the first option form a group with a leading blank. Type 1 prefixes every word
    // separately, with a trailing blank. Type 2 keeps an option already in quotes as one word.
    // Blanks 1 puts nothing between prefix and word, and blanks 2 puts a space. Empty or blank
    // input answers 0 and is left unchanged.
    const Case cases[] = {
        {"-a x -b y z", 0, 1, 1, "-o\"-a x\" -o\"-b y z\""},
        {"-a x -b y z", 0, 2, 1, "-o \"-a x\" -o \"-b y z\""},
        {"-a x -b y z", 1, 1, 1, "-o-a -ox -o-b -oy -oz "},
        {"-a x -b y z", 1, 2, 1, "-o -a -o x -o -b -o y -o z "},
        {"x y", 0, 1, 1, "-o\" x y\""},
        {"-a", 0, 0, 1, "-o-a"},
        {"\"-a b\" c", 2, 1, 1, "-o\"-a b\" c"},
        {"\"-a b\" -c d", 2, 1, 1, "-o\"-a b\" -o\"-c d\""},
        {"\"-a b\" c", 0, 1, 1, "-o\" \\\"-a b\\\" c\""}, // no quoted options with type 0
        {"-p a\\b", 0, 1, 1, "-o\"-p a\\\\b\""},
        {"", 0, 1, 0, ""},
        {"   ", 1, 1, 0, "   "},
    };
    for (const auto &c : cases) {
        Str args(c.args);
        EXPECT_EQ(StrUtil::insertDashArg(args, Str("-o"), static_cast<T>(c.type),
                                         static_cast<B>(c.blanks)),
                  c.result)
            << c.args;
        EXPECT_EQ(text(args), c.out) << c.args << " type " << c.type << " blanks " << c.blanks;
    }
}

// The second byte of SO is the backslash, so a byte-by-byte scan would take it as an escape.
// Formatting escapes only the # and the real trailing backslash.
TEST(StrUtilMultibyte, SecondBytesAreNeitherEscapedNorEscapes) {
    ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    Str value(SO_SJIS "#" SO_SJIS "\\");
    EXPECT_EQ(StrUtil::FormatArchiveValue(value), 1);
    EXPECT_EQ(text(value), "\"" SO_SJIS "\\#" SO_SJIS "\\\\\"");

    Str out;
    int pos = 0;
    // Reading back restores the bytes and answers 0 because the text ran out before any blank.
    EXPECT_EQ(StrUtil::DeformatArchiveValue(value, pos, out), 0);
    EXPECT_EQ(text(out), "\"" SO_SJIS "#" SO_SJIS "\\\"");

    Str argument(SO_SJIS SO_SJIS);
    EXPECT_EQ(StrUtil::EnquoteIfNecessary(argument, StrUtil::ESCAPE_BACKSLASHES,
                                          StrUtil::PURPOSE_ARGUMENT),
              1);
    EXPECT_EQ(text(argument), SO_SJIS SO_SJIS);
}

} // namespace
} // namespace qv
