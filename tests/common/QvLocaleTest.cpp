// Locales: the table of names and language identifiers, the static locales, and the user's
// language taken from LC_ALL, LC_MESSAGES and LANG.

#include "common/QvLocale.h"

#include "common/Message.h"
#include "common/StatusCode.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv::test {
namespace {

// The first five characters of the name are matched case-sensitively against the table, so codeset
// and modifier suffixes are ignored. "ja_JP" and "En_US" miss because the listed names are "Ja_JP"
// and "en_US", and a four-character or empty name gives LOCALE_NONE with empty text.
TEST(QvLocale, NamesSelectByTheirFirstFiveCharactersExactly) {
    struct Case {
        const char *name;
        ThinLocale::LOCALE_ID id;
        const char *text;
    };
    const Case cases[] = {
        {"en_US", ThinLocale::LOCALE_en_US, "en_US"},
        {"fr_FR.ISO8859-1", ThinLocale::LOCALE_fr_FR, "fr_FR"},
        {"de_DE.UTF-8@euro", ThinLocale::LOCALE_de_DE, "de_DE"},
        {"it_IT", ThinLocale::LOCALE_it_IT, "it_IT"},
        {"Ja_JP.932", ThinLocale::LOCALE_Ja_JP, "Ja_JP"},
        {"es_ES", ThinLocale::LOCALE_es_ES, "es_ES"},
        {"ja_JP", ThinLocale::LOCALE_NONE, ""},
        {"En_US", ThinLocale::LOCALE_NONE, ""},
        {"en_U", ThinLocale::LOCALE_NONE, ""},
        {"", ThinLocale::LOCALE_NONE, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // sc starts as an error and must come back unchanged: an unknown name is not reported
        // through the status.
        StatusCode sc(DPA_E_ISO_SER_SER_BUS);
        const QvLocale locale(sc, Str(c.name));
        EXPECT_EQ(locale.getLocaleID(), c.id);
        EXPECT_EQ(locale.toString(), c.text);
        EXPECT_EQ(locale.getLangTerr(), c.text);
        EXPECT_EQ(sc, DPA_E_ISO_SER_SER_BUS); // not changed
    }
}

TEST(QvLocale, StaticLocalesComparisonAndAssignment) {
    EXPECT_EQ(USENG_LOCALE.getLocaleID(), ThinLocale::LOCALE_en_US);
    EXPECT_EQ(USENG_LOCALE.toString(), "en_US");
    EXPECT_EQ(LOCALE_NULL.getLocaleID(), ThinLocale::LOCALE_NONE);
    EXPECT_EQ(LOCALE_NULL.toString(), "");
    // The default constructor gives the process default locale, which is a known locale and never
    // LOCALE_NONE.
    EXPECT_EQ(QvLocale(), PROCESS_DEFAULT_LOCALE);
    EXPECT_NE(PROCESS_DEFAULT_LOCALE.getLocaleID(), ThinLocale::LOCALE_NONE);

    StatusCode sc(DPA_E_ISO_SER_SER_BUS);
    // A constructor taking only a status also gives the process default, and it sets that status
    // to success.
    const QvLocale fromStatus(sc);
    EXPECT_TRUE(sc.isSuccess());
    EXPECT_EQ(fromStatus, PROCESS_DEFAULT_LOCALE);

    QvLocale locale(USENG_LOCALE);
    const QvLocale french(sc, Str("fr_FR"));
    EXPECT_NE(locale, french);
    // Assignment copies the locale, so locale compares equal to french and prints "fr_FR".
    locale = french;
    EXPECT_EQ(locale, french);
    EXPECT_EQ(locale.toString(), "fr_FR");
    EXPECT_TRUE(locale.setEnvLocale().isSuccess());
    EXPECT_EQ(locale.platform().getLC_ALL(), "");
}

// idOfLangID uses only the primary language, the low ten bits of a LANGID. 0x0807 and 0x0407 share
// primary 0x07 and both give de_DE. Primaries missing from the table, and 0, fall back to en_US.
TEST(QvLocale, LanguageIdentifiersMapByPrimaryLanguage) {
    struct Case {
        unsigned short langId;
        ThinLocale::LOCALE_ID id;
    };
    const Case cases[] = {
        {0x0407, ThinLocale::LOCALE_de_DE}, // German
        {0x0807, ThinLocale::LOCALE_de_DE}, // German (Swiss): only the primary language counts
        {0x0409, ThinLocale::LOCALE_en_US},
        {0x040c, ThinLocale::LOCALE_fr_FR},
        {0x0410, ThinLocale::LOCALE_it_IT},
        {0x0411, ThinLocale::LOCALE_Ja_JP},
        {0x0c0a, ThinLocale::LOCALE_es_ES},
        {0x0413, ThinLocale::LOCALE_en_US}, // Dutch: not in the table
        {0x0000, ThinLocale::LOCALE_en_US},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QvLocaleNT::idOfLangID(c.langId), c.id) << std::hex << c.langId;

    unsigned short primary = 0;
    unsigned short sub = 0;
    // getLANGID splits the locale into primary and sublanguage, so it_IT gives 16 and 1, which is
    // 0x0410. LOCALE_NULL gives 9 and 1, the same en_US fallback as above.
    QvLocale(ThinLocale::LOCALE_it_IT).platform().getLANGID(primary, sub);
    EXPECT_EQ(primary, 16);
    EXPECT_EQ(sub, 1);
    LOCALE_NULL.platform().getLANGID(primary, sub);
    EXPECT_EQ(primary, 9);
    EXPECT_EQ(sub, 1);
}

// GetWinLocale takes the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, and
// keeps the part before any '.' or '@'. It answers "C" or no value with "en_US".
// GetUserDefaultLangID gives 0 for languages it does not map, and idOfName, being case-sensitive,
// does not know "ja_JP" or "de".
TEST(QvLocale, UserLanguageComesFromLcAllThenLcMessagesThenLang) {
    struct Case {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        const char *winLocale;
        unsigned short langId;
        ThinLocale::LOCALE_ID thinId;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE", 0x0407, ThinLocale::LOCALE_de_DE},
        {nullptr, "fr_FR", "de_DE", "fr_FR", 0x040c, ThinLocale::LOCALE_fr_FR},
        {"ja_JP.SJIS", "fr_FR", "de_DE", "ja_JP", 0x0411, ThinLocale::LOCALE_UNKNOWN},
        {"", "", "it_IT@euro", "it_IT", 0x0410, ThinLocale::LOCALE_it_IT},
        {"C", nullptr, "de_DE", "en_US", 0, ThinLocale::LOCALE_en_US},
        {nullptr, nullptr, nullptr, "en_US", 0, ThinLocale::LOCALE_en_US},
        {nullptr, nullptr, "sv_SE.UTF-8", "sv_SE", 0, ThinLocale::LOCALE_sv_SE},
        {nullptr, nullptr, "nl_NL.UTF-8", "nl_NL", 0, ThinLocale::LOCALE_UNKNOWN},
        {nullptr, nullptr, "de", "de", 0x0407, ThinLocale::LOCALE_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
                     (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        ScopedEnvironment env;
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        // The buffer is prefilled so the check proves the text was written and terminated. Its 8
        // bytes hold a five-character name plus the terminator.
        char buffer[8] = "xxxxxxx";
        ASSERT_EQ(GetWinLocale(buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, c.winLocale);
        EXPECT_EQ(GetUserDefaultLangID(), c.langId);
        EXPECT_EQ(ThinLocale::idOfName(buffer), c.thinId);
    }
    char small[5] = "abcd";
    // When the buffer is too small, GetWinLocale returns null and writes nothing into it.
    EXPECT_EQ(GetWinLocale(small, sizeof small), nullptr);
    EXPECT_STREQ(small, "abcd");
}

// The user's language is decided once, from the environment the process starts with; each case
// runs in a process of its own and writes what it found.
TEST(QvLocaleDeathTest, ProcessDefaultFollowsTheStartingEnvironment) {
    // The threadsafe style re-runs the test binary for each EXPECT_EXIT. The child therefore
    // starts with the environment set here and works out the process default afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // report prints the process default locale, ThinLocale's id and the text of message 2 to
    // standard error, then exits with 0. EXPECT_EXIT matches that output as a regular expression.
    auto report = [] {
        const ThinLocale thin;
        Message message(2, SC_NULL, nullptr);
        Str text;
        message.getMsgText(text, nullptr);
        std::fprintf(stderr, "id=%d name=%s thin=%d text=%s\n",
                     static_cast<int>(PROCESS_DEFAULT_LOCALE.getLocaleID()),
                     PROCESS_DEFAULT_LOCALE.toString().ptr(),
                     static_cast<int>(ThinLocale::locale_id.load()), text.ptr());
        std::exit(0);
    };
    {
        ScopedEnvironment env;
        env.set("LC_ALL", nullptr);
        env.set("LC_MESSAGES", nullptr);
        env.set("LANG", "de_DE.UTF-8");
        EXPECT_EXIT(report(), ::testing::ExitedWithCode(0),
                    "id=2 name=de_DE thin=2 text=5010-002 Geben Sie einen Objektnamen an.");
    }
    {
        ScopedEnvironment env;
        // LC_ALL wins over any LANG. nl_NL is not in the table, so the default falls back to en_US
        // and message 2 comes out in English.
        env.set("LC_ALL", "nl_NL.UTF-8");
        EXPECT_EXIT(report(), ::testing::ExitedWithCode(0),
                    "id=3 name=en_US thin=1 text=5010-002 Specify an object name.");
    }
}

} // namespace
} // namespace qv::test
