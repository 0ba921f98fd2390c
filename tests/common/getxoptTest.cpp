#include "common/getxopt.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScopedLocale.h"

namespace qv {
namespace {

using Values = std::vector<std::string>;

Values values(const SimpleStorage<Str> &storage) {
    Values out;
    for (int n = 1; n <= storage.getNumElems(); ++n) {
        Str s;
        storage.getNthElem(n, &s);
        out.emplace_back(s.ptr(), s.numBytes());
    }
    return out;
}

TEST(Getxopt, SplitsKeyAndValues) {
    struct Case {
        const char *text;
        const char *key; // "(kept)" when the key is left alone
        Values values;   // after the storage held "old"
    };
    const Case cases[] = {
        {"k=v", "k", {"v"}},
        {"k = v", "k", {"v"}},
        {"a b=c", "ab", {"c"}},
        {"k=a=b", "k", {"a=b"}},
        {"k=a b=c", "k", {"a", "b=c"}},
        {"abc", "(kept)", {"old", "abc"}},
        {"k=\"\"", "k", {""}},
        {"\"k\"=v", "(kept)", {"old", "k", "=v"}},
        {"k={a {b} c}", "k", {"{a {b}", "c}"}},
        {"k=\"x\" {y} z", "k", {"x", "{y}", "z"}},
        {"k=ab\"c d\"", "k", {"abc d"}},
        {"k='it \"is\"' x", "k", {"it \"is\"", "x"}},
        {"k=\"open to the end", "k", {"open to the end"}},
        {"k={open to the end", "k", {"{open to the end"}},
        {"name=a b \"c d\" {x y}", "name", {"a", "b", "c d", "{x y}"}},
        {"k=a\tb  c", "k", {"a\tb", "c"}}, // only the space separates
        {"=v", "", {"v"}},
        {"", "(kept)", {"old"}},
    };
    for (const auto &c : cases) {
        Str key("(kept)");
        SimpleStorage<Str> storage(10, 10);
        storage.add(Str("old"));
        EXPECT_EQ(getxopt(Str(c.text), key, storage), 0);
        EXPECT_EQ(std::string(key.ptr()), c.key) << c.text;
        EXPECT_EQ(values(storage), c.values) << c.text;
    }
}

TEST(Getxopt, MultibyteValuesKeepTheirCharacters) {
    test::ScopedLocale locale("ja_JP.SJIS");
    ASSERT_TRUE(locale.ok());
    // The second byte of U+30BD is '\', of U+30FB '{' would be 0x7B in other code sets;
    // neither may be taken for a character of its own.
    Str key;
    SimpleStorage<Str> storage(10, 10);
    getxopt(Str("k=\x83\x5c \"\x82\xa0 b\""), key, storage);
    EXPECT_EQ(values(storage), (Values{"\x83\x5c", "\x82\xa0 b"}));
}

} // namespace
} // namespace qv
