// Insert strings: arguments taken by insert number, formats replaced wherever they stand.

#include "common/InsertString.h"

#include "StrTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// Builds an InsertString in US English whose arguments are read against the formats found in TEXT,
// so the number and types of ARGS must follow those formats.
template <typename... A> InsertString make(const char *text, A... args) {
    return InsertString(Str(text), &USENG_LOCALE, args...);
}

TEST(InsertString, TakesArgumentsByInsertNumberWhereverTheFormatsStand) {
    // getNumInserts counts the formats read, not the arguments given: "%1$s and %3$s" counts 1
    // because reading stops at the absent number 2, "%1$s=%1$s" counts 1 because one number is
    // read once, and the lone '%' in "Done 50%" counts as an insert of its own.
    struct Case {
        const char *what;
        InsertString inserts;
        const char *expected;
        int count;
    };
    const Case cases[] = {
        {"in order",
         make("5010-001 Deletion of the temporary file %1$s failed with return code %2$d.",
              "/tmp/x", 5),
         "5010-001 Deletion of the temporary file /tmp/x failed with return code 5.", 2},
        {"a translation that reorders takes the same arguments",
         make("5010-001 Return code %2$d: deleting %1$s failed.", "/tmp/x", 5),
         "5010-001 Return code 5: deleting /tmp/x failed.", 2},
        {"no format", make("Plain text."), "Plain text.", 0},
        {"a missing number stops the reading", make("%1$s and %3$s", "a"), "a and xxx", 1},
        {"one number shown twice", make("%1$s=%1$s", "v"), "v=v", 1},
        {"formats without positions in text order", make("%s then %s", "a", "b"), "a then b", 2},
        {"a lone percent sign at the end", make("Done 50%"), "Done 50zzz", 1},
        {"an unreadable insert shows zzz", make("%1$Ox and %2$s", "b"), "zzz and b", 2},
    };
    // In the last case "%1$Ox" takes no argument, so "b" is the first argument read and goes to
    // %2$s, while insert 1 shows zzz; the count is still 2.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(c.inserts.format(nullptr)), c.expected);
        EXPECT_EQ(c.inserts.getNumInserts(), c.count);
    }
}

TEST(InsertString, FindsTheFormatOfAnInsertNumber) {
    const Str sample("%2$s, %s and %1$d");
    // Offsets in the 17-byte sample: "%2$s" at 0 answers for 2, the unnumbered "%s" at 6 answers
    // for 3, "%1$d" at 13 for 1, and a number with no format (4) gives the text's length, 17.
    EXPECT_EQ(InsertString::FindInsertFormatString(sample, 2), 0);
    EXPECT_EQ(InsertString::FindInsertFormatString(sample, 3), 6);
    EXPECT_EQ(InsertString::FindInsertFormatString(sample, 1), 13);
    EXPECT_EQ(InsertString::FindInsertFormatString(sample, 4), sample.numBytes());
}

TEST(InsertString, NewTextKeepsTheInsertsAndCopiesAreIndependent) {
    InsertString inserts = make("File %1$s, code %2$d.", "a.txt", 7);
    const InsertString copy(inserts);
    const QvLocale german(ThinLocale::LOCALE_de_DE);
    // setText replaces the text and the locale but keeps the inserts, so the reordered German text
    // still gets 7 and a.txt; the copy taken before keeps its English text and locale.
    inserts.setText(Str("Code %2$d, Datei %1$s."), german);
    EXPECT_EQ(text(inserts.format(nullptr)), "Code 7, Datei a.txt.");
    EXPECT_EQ(inserts.getLocale(), german);
    EXPECT_EQ(text(copy.format(nullptr)), "File a.txt, code 7.");
    EXPECT_EQ(copy.getLocale(), USENG_LOCALE);

    // A list holding only insert 1 leaves %2$s with nothing to show, which appears as xxx, as in
    // the missing-number case above.
    InsertList list;
    list.addInsert(*inserts.getNthInsert(1));
    const InsertString ready(Str("[%1$s] [%2$s]"), USENG_LOCALE, list);
    EXPECT_EQ(text(ready.format(nullptr)), "[a.txt] [xxx]");
}

TEST(InsertString, CatalogPathNameIsAlwaysEmpty) {
    EXPECT_EQ(buildCatalogPathName(Str("qrzmsg.txt"), USENG_LOCALE), "");
}

} // namespace
} // namespace qv::test
