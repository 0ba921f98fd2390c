// The message catalogue: the numbering rule, the back end's insert notation, and the lookup in
// the message libraries of the build (English, and the German fixture) with the fallback to
// English when a language's library is not installed.

#include "common/NTMessageCatalog.h"

#include "common/MessageBase.h"
#include "common/StatusCode.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

const char *const ENGLISH_632 = "5010-632 System function %1$s returned error number %2$d: %3$s";
// The literal is split after the last escape because a hex escape runs on through any hex digits,
// and the letter that follows is one.
const char *const GERMAN_632 =
    "5010-632 Die Systemfunktion %1$s hat die Fehlernummer %2$d zur\xc3\xbc"
    "ckgegeben: %3$s";

TEST(NTMessageCatalog, MapsMessageNumbersToSetAndNumber) {
    struct Case {
        unsigned long message;
        unsigned long number;
        unsigned long set;
    };
    // Messages below 5000 go to set 5010 plus their thousands and keep the remainder as number:
    // 4123 gives set 5014, number 123. From 5000 up the set is 0, though the remainder is still
    // given and the call still returns 1.
    const Case cases[] = {
        {0, 0, 5010},      {632, 632, 5010}, {1999, 999, 5011},
        {4123, 123, 5014}, {5000, 0, 0},     {19999, 999, 0},
    };
    for (const Case &c : cases) {
        // Both outputs start at 1 so a case that leaves one of them unwritten fails.
        unsigned long number = 1;
        unsigned long set = 1;
        EXPECT_EQ(mapMsgNumber(c.message, number, set), 1);
        EXPECT_EQ(number, c.number) << c.message;
        EXPECT_EQ(set, c.set) << c.message;
    }
}

TEST(NTMessageCatalog, ConvertsTheBackEndInsertNotation) {
    struct Case {
        const char *text;
        const char *expected;
    };
    // Only a single-digit insert number followed by '!' is rewritten, and a missing closing '!'
    // does not stop it; a two-digit number, a doubled '%', a bare trailing '%' and an insert not
    // followed by '!' pass unchanged.
    const Case cases[] = {
        {"File %1!s! not found (%2!d!)", "File %1$s not found (%2$d)"},
        {"Done 100%", "Done 100%"},
        {"%1!s without end", "%1$s without end"},
        {"%12!s! and %%", "%12!s! and %%"},
        {"%1x %2!5.2f!", "%1x %2$5.2f"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fixupKLYMessage(c.text), c.expected) << c.text;
}

TEST(NTMessageCatalog, ReadsTheLibraryOfTheLocaleOrEnglish) {
    struct Case {
        const char *what;
        const char *catalogue;
        ThinLocale::LOCALE_ID locale;
        unsigned long set;
        unsigned long number;
        const char *expected;
    };
    // A locale whose library is missing, or that names no language, falls back to English, but a
    // text missing from an installed library gives an empty string, as do number 0, set 0, unknown
    // numbers and sets, and the other catalogue names tried here.
    const Case cases[] = {
        {"English", "qrzmsg.txt", ThinLocale::LOCALE_en_US, 5010, 632, ENGLISH_632},
        {"German, whose library the build makes", "qrzmsg.txt", ThinLocale::LOCALE_de_DE, 5010, 632,
         GERMAN_632},
        {"a text the German library lacks", "qrzmsg.txt", ThinLocale::LOCALE_de_DE, 5010, 3, ""},
        {"Spanish, not installed", "qrzmsg.txt", ThinLocale::LOCALE_es_ES, 5010, 632, ENGLISH_632},
        {"an identifier without a language", "qrzmsg.txt", ThinLocale::LOCALE_zh_TW, 5010, 632,
         ENGLISH_632},
        {"no language", "qrzmsg.txt", ThinLocale::LOCALE_NONE, 5010, 2,
         "5010-002 Specify an object name."},
        {"number 0", "qrzmsg.txt", ThinLocale::LOCALE_en_US, 5010, 0, ""},
        {"a number without a text", "qrzmsg.txt", ThinLocale::LOCALE_en_US, 5010, 15, ""},
        {"a set without texts", "qrzmsg.txt", ThinLocale::LOCALE_en_US, 5011, 632, ""},
        {"set 0", "qrzmsg.txt", ThinLocale::LOCALE_en_US, 0, 632, ""},
        {"another catalogue name", "qrzmsg", ThinLocale::LOCALE_en_US, 5010, 632, ""},
        {"the back end's library, not installed", "klymsg", ThinLocale::LOCALE_en_US, 421, 7, ""},
    };
    const NTMessageCatalog catalogue;
    for (const Case &c : cases)
        EXPECT_EQ(catalogue.getMessageString(Str(c.catalogue), c.locale, c.set, c.number),
                  c.expected)
            << c.what;
}

TEST(NTMessageCatalog, ThreadsLoadingLibrariesAtOnceReadTheSameTexts) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(16, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        // Even threads read German and odd ones French, which must give the English text; each
        // thread writes only its own slot of wrong, so the counts need no lock.
        threads.emplace_back([t, &wrong] {
            const NTMessageCatalog catalogue;
            const bool german = t % 2 == 0;
            for (int i = 0; i < 50; ++i) {
                const Str text = catalogue.getMessageString(
                    Str("qrzmsg.txt"), german ? ThinLocale::LOCALE_de_DE : ThinLocale::LOCALE_fr_FR,
                    5010, 632);
                wrong[t] += text == (german ? GERMAN_632 : ENGLISH_632) ? 0 : 1;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

TEST(NTMessageCatalog, TextsFromTheDefaultCatalogue) {
    // The text starts non-empty so the empty result for a number without text shows it was
    // overwritten; that lookup still reports success.
    Str text("stale");
    EXPECT_TRUE(
        MessageBase::GetMessageTextFromCatalog(Str("qrzmsg.txt"), 5010, 15, USENG_LOCALE, text)
            .isSuccess());
    EXPECT_EQ(text, "");
    EXPECT_TRUE(
        MessageBase::GetMessageTextFromCatalog(Str("qrzmsg.txt"), 5010, 632, USENG_LOCALE, text)
            .isSuccess());
    EXPECT_EQ(text, ENGLISH_632);
    EXPECT_EQ(MessageBase::GetDefaultCatalogName(), "qrzmsg.txt");
    EXPECT_GT(MessageBase::GetStaticMemoryAllocationSize(), 0);
    EXPECT_EQ(MessageBase::OpenCatalog(Str("qrzmsg.txt"), USENG_LOCALE), nullptr);
}

// Libraries stay loaded for the life of a process, so each arrangement of installed libraries is
// looked at by a process of its own, which writes what it read.
class NTMessageCatalogDeathTest : public TempDirTest {
  protected:
    // The threadsafe style runs the test program afresh for the child instead of forking, so the
    // child begins with no message library loaded by earlier tests.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void installEnglish() {
        // The environment variable names the directory of the built libraries; only the English
        // one is linked into the temporary directory.
        const char *built = std::getenv("QV_MESSAGE_LIBRARY_PATH");
        ASSERT_NE(built, nullptr);
        std::filesystem::create_symlink(std::string(built) + "/libqvservice_en_US.so",
                                        tmp.file("libqvservice_en_US.so"));
    }

    static void report() {
        const NTMessageCatalog catalogue;
        for (ThinLocale::LOCALE_ID id :
             {ThinLocale::LOCALE_de_DE, ThinLocale::LOCALE_fr_FR, ThinLocale::LOCALE_en_US}) {
            const Str text = catalogue.getMessageString(Str("qrzmsg.txt"), id, 5010, 2);
            // Writes one bracketed pair of locale number and text per locale, in the order German,
            // French, English, for the expected pattern to match.
            std::fprintf(stderr, "[%d:%s]", static_cast<int>(id), text.ptr());
        }
        std::fprintf(stderr, "\n");
        // Exiting with 0 is what the death test checks for before matching the output.
        std::exit(0);
    }
};

TEST_F(NTMessageCatalogDeathTest, MissingLibraryFallsBackToEnglishAndABrokenOneDoesNot) {
    installEnglish();
    // A French library that cannot be loaded: the expected output shows French then gives an empty
    // text instead of English, while German, with no library here, still gets English.
    tmp.write("libqvservice_fr_FR.so", "not a shared library\n");
    ScopedEnvironment env;
    env.set("QV_MESSAGE_LIBRARY_PATH", tmp.path().c_str());
    EXPECT_EXIT(report(), ::testing::ExitedWithCode(0),
                "\\[2:5010-002 Specify an object name.\\]\\[5:\\]"
                "\\[3:5010-002 Specify an object name.\\]");
}

TEST_F(NTMessageCatalogDeathTest, NoEnglishLibraryGivesEmptyTexts) {
    ScopedEnvironment env;
    env.set("QV_MESSAGE_LIBRARY_PATH", tmp.path().c_str());
    // With no English library in the path even the fallback has nothing, so every locale reads
    // empty.
    EXPECT_EXIT(report(), ::testing::ExitedWithCode(0), "\\[2:\\]\\[5:\\]\\[3:\\]");
}

} // namespace
} // namespace qv::test
