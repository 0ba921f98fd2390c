/*
 * Checks which environment variable userLocaleName takes its locale name from, case by case.
 */
#include "platform/locale/UserLocale.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::platform {
namespace {

TEST(UserLocale, TheFirstVariableSetAndNotEmptyCounts) {
    struct Case {
        const char *all;
        const char *messages;
        const char *lang;
        std::string name;
    };
    // Precedence is LC_ALL, then LC_MESSAGES, then LANG. An empty value is skipped like an unset
    // one, so with all three empty the name is empty.
    const Case cases[] = {
        {"fi_FI.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "fi_FI.UTF-8"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
        {"", "", "fr_FR.UTF-8", "fr_FR.UTF-8"},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        // A fresh ScopedEnvironment per case restores the three variables after each case, so no
        // setting leaks into the next one.
        test::ScopedEnvironment env;
        env.set("LC_ALL", c.all);
        env.set("LC_MESSAGES", c.messages);
        env.set("LANG", c.lang);
        EXPECT_EQ(userLocaleName(), c.name) << c.name;
    }
}

} // namespace
} // namespace qv::platform
