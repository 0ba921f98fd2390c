/*
 * Checks the environment helpers in QvEnvironment. It covers GetToken splitting text into tokens,
 * the printer, path and oids lists built from environment variables, and reading and setting
 * single values. It also covers how getEnvValue answers five variables from a configuration
 * installed in p_servenv. Each case sets its variables through ScopedEnvironment, so they are put
 * back when that object leaves scope. List results come back as a new array of Str that the caller
 * must delete, and entries turns such an array into plain strings.
 */
#include "common/QvEnvironment.h"

#include "common/ConfiguredDirectories.h"

#include "support/ScopedEnvironment.h"

#include "SystemErrorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

// Copies count strings out of a returned list and then frees the array with delete[], so the
// caller owns it. With a count of 0 and a null list the loop does nothing and delete[] of null has
// no effect.
std::vector<std::string> entries(Str *list, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(list[i].ptr());
    delete[] list;
    return out;
}

// Trace of "::a::bb:" with ':' as separator. Leading separators are skipped, and start and length
// mark "a". The returned pointer is where the next search begins. After "bb" only a separator
// remains, so the third call returns null and sets length to 0.
TEST(GetToken, YieldsEveryTokenInTurn) {
    const char *text = "::a::bb:";
    const char *start = nullptr;
    int length = -1;
    const char *next = GetToken(text, ":", &start, &length);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(start, length), "a");
    next = GetToken(next, ":", &start, &length);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(start, length), "bb");
    EXPECT_EQ(GetToken(next, ":", &start, &length), nullptr);
    EXPECT_EQ(length, 0);

    // Null text, empty text and text made only of separators (here ':' and ' ') all give null.
    EXPECT_EQ(GetToken(nullptr, ":", &start, &length), nullptr);
    EXPECT_EQ(GetToken("", ":", &start, &length), nullptr);
    EXPECT_EQ(GetToken(":: ", ": ", &start, &length), nullptr);
    // A token that ends the text: the position returned is the end.
    next = GetToken("word", ":", &start, &length);
    ASSERT_NE(next, nullptr);
    // The returned pointer sits on the terminating null, and length still covers all four
    // characters.
    EXPECT_EQ(*next, '\0');
    EXPECT_EQ(length, 4);
}

// The cases show the splitting rules. ':' and runs of spaces separate entries, and a value made
// only of separators gives an empty list. For the path variables a trailing '/' is dropped unless
// the entry is just "/", and a drive-letter path is split at its ':' too.
TEST(EnvironmentLists, PrinterAndPathListsAreSplit) {
    struct Case {
        const char *variable;
        const char *value;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {"QVPRINTERGROUP", "p1:p2  p3", {"p1", "p2", "p3"}},
        {"QVPRINTERGROUP", ": :  ", {}},
        {"QVPATH", "a/:b/c/:/", {"a", "b/c", "/"}},
        {"QVPATH", "C:\\x", {"C", "\\x"}},
        {"QV_OIDS_PATH", "/opt/oids/ /usr/oids", {"/opt/oids", "/usr/oids"}},
    };
    for (const Case &c : cases) {
        ScopedEnvironment variable(c.variable, c.value);
        // list and count start as non-null and -1, so the checks prove that the function wrote
        // both, including null for an empty list.
        Str *list = reinterpret_cast<Str *>(1);
        int count = -1;
        StatusCode status;
        if (std::string(c.variable) == "QVPRINTERGROUP")
            status = QvEnvironment::getDefaultPrinterList(&list, &count);
        else if (std::string(c.variable) == "QVPATH")
            status = QvEnvironment::getDefaultPathList(&list, &count);
        else
            status = QvEnvironment::getOidsPathList(&list, &count);
        EXPECT_TRUE(status.isSuccess()) << c.value;
        EXPECT_EQ(count, static_cast<int>(c.list.size())) << c.value;
        if (c.list.empty()) {
            EXPECT_EQ(list, nullptr);
        }
        EXPECT_EQ(entries(list, count), c.list) << c.value;
    }

    // With QVPATH unset the call fails with DPA_E_QVE_SYS_ERR carrying message 159, yet it still
    // resets list to null and count to 0.
    ScopedEnvironment unset("QVPATH", nullptr);
    Str *list = reinterpret_cast<Str *>(1);
    int count = -1;
    StatusCode status = QvEnvironment::getDefaultPathList(&list, &count);
    EXPECT_EQ(status, DPA_E_QVE_SYS_ERR);
    EXPECT_EQ(messageOf(status), 159UL);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(EnvironmentValues, SetAndReadBack) {
    ScopedEnvironment clean("QV_TEST_VALUE", nullptr);
    Str value("untouched");
    // Reading an unset variable fails with message 159 and leaves the output Str as it was.
    StatusCode status = QvEnvironment::getEnvValue(Str("QV_TEST_VALUE"), &value);
    EXPECT_EQ(messageOf(status), 159UL);
    EXPECT_EQ(std::string(value.ptr()), "untouched");

    {
        // The environment keeps its own copy: the caller's strings may change or go.
        Str name("QV_TEST_VALUE");
        Str text("first value");
        ASSERT_TRUE(QvEnvironment::setEnvValue(name, text).isSuccess());
        text = "changed by the caller";
    }
    ASSERT_TRUE(QvEnvironment::getEnvValue(Str("QV_TEST_VALUE"), &value).isSuccess());
    EXPECT_EQ(std::string(value.ptr()), "first value");

    // Set but empty is not unset.
    ASSERT_TRUE(QvEnvironment::setEnvValue(Str("QV_TEST_VALUE"), Str("")).isSuccess());
    ASSERT_TRUE(QvEnvironment::getEnvValue(Str("QV_TEST_VALUE"), &value).isSuccess());
    // An empty value reads back as zero bytes, not as the message-159 failure above.
    EXPECT_EQ(value.numBytes(), 0);

    ScopedEnvironment printer("QVPRINTER", "lp1");
    // getDefaultPrinter answers from QVPRINTER.
    ASSERT_TRUE(QvEnvironment::getDefaultPrinter(&value).isSuccess());
    EXPECT_EQ(std::string(value.ptr()), "lp1");

    // Names the C library refuses.
    EXPECT_EQ(messageOf(QvEnvironment::setEnvValue(Str("A=B"), Str("x"))), 159UL);
    // An empty name fails in the same way as a name holding '=', both with message 159.
    EXPECT_EQ(messageOf(QvEnvironment::setEnvValue(Str(""), Str("x"))), 159UL);
}

// Setting and reading from several threads at once: every value read is one that was set.
TEST(EnvironmentValues, ConcurrentSettersAndReaders) {
    // Four threads each set the same variable and then read it back. A read may see another
    // thread's value, but the test passes only if every read starts with "value-". bad has one
    // slot per thread, so no two threads write the same flag.
    ScopedEnvironment clean("QV_TEST_RACE", "start");
    std::vector<std::thread> threads;
    bool bad[4] = {};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < 500; ++i) {
                const std::string mine = "value-" + std::to_string(t) + "-" + std::to_string(i);
                QvEnvironment::setEnvValue(Str("QV_TEST_RACE"), Str(mine.c_str()));
                Str read;
                QvEnvironment::getEnvValue(Str("QV_TEST_RACE"), &read);
                if (std::string(read.ptr()).rfind("value-", 0) != 0)
                    bad[t] = true;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (bool b : bad)
        EXPECT_FALSE(b);
}

// Answers each of the five directory queries with a fixed path that differs from every environment
// value used below, so the test can tell which source answered.
class FakeConfiguration final : public ConfiguredDirectories {
  public:
    Str getQvbase() const override { return Str("/srv/qv/base"); }
    Str getQvnamesp() const override { return Str("/srv/qv/ns"); }
    Str getKlybase() const override { return Str("/srv/kly"); }
    Str getKlyFontlib() const override { return Str("/srv/kly/fonts"); }
    Str getKlyReslib() const override { return Str("/srv/kly/res"); }
};

TEST(EnvironmentValues, ServerConfigurationAnswersItsFiveVariables) {
    // Before any configuration is installed, QVBASE comes from the environment and the unset
    // QVFONTLIB fails with message 159.
    ScopedEnvironment base("QVBASE", "/from/environment");
    ScopedEnvironment lower("qvbase", "/lower/case");
    ScopedEnvironment fonts("QVFONTLIB", nullptr);
    Str value;
    ASSERT_TRUE(QvEnvironment::getEnvValue(Str("QVBASE"), &value).isSuccess());
    EXPECT_EQ(std::string(value.ptr()), "/from/environment");
    EXPECT_EQ(messageOf(QvEnvironment::getEnvValue(Str("QVFONTLIB"), &value)), 159UL);

    FakeConfiguration configuration;
    // Once p_servenv points at the configuration, the five upper-case names are answered from it
    // even when the environment holds another value or none. The lower-case qvbase still comes
    // from the environment, so the match is case-sensitive. The pointer is reset to null at the
    // end, because configuration dies with this test; the checks in between are non-fatal, so the
    // reset always runs.
    p_servenv = &configuration;
    struct Case {
        const char *name;
        const char *value;
    };
    const Case cases[] = {
        {"QVBASE", "/srv/qv/base"},      {"QVNAMESP", "/srv/qv/ns"},   {"KLYBASE", "/srv/kly"},
        {"QVFONTLIB", "/srv/kly/fonts"}, {"QVRESLIB", "/srv/kly/res"}, {"qvbase", "/lower/case"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(QvEnvironment::getEnvValue(Str(c.name), &value).isSuccess()) << c.name;
        EXPECT_EQ(std::string(value.ptr()), c.value) << c.name;
    }
    p_servenv = nullptr;
}

} // namespace
} // namespace qv::test
