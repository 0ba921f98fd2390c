// Numbers with the digit groups of the locale: written in "C" and in locales with another
// decimal point, another grouping and a separator of several bytes; read back only when the
// separators stand between digit groups.

#include "common/NumericFormatter.h"

#include "common/StatusCode.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// Formats VALUE and expects a success status; the text comes back as a std::string for comparison.
template <typename T> std::string written(const NumericFormatter &formatter, T value) {
    StatusCode sc(PLACE_HOLDER_STATUSCODE);
    const Str text = formatter.format(sc, value);
    EXPECT_TRUE(sc.isSuccess());
    return text.ptr();
}

// For a double argument this overload wins over the template, as a non-template exact match does;
// formatting a double leaves the status as it was.
std::string written(const NumericFormatter &formatter, double value) {
    StatusCode sc(PLACE_HOLDER_STATUSCODE);
    const Str text = formatter.format(sc, value);
    EXPECT_EQ(sc, PLACE_HOLDER_STATUSCODE); // not changed
    return text.ptr();
}

// Reads TEXT; checks that a failure gives the server error and the value 0.
template <typename T> bool reads(const NumericFormatter &formatter, const char *text, T &value) {
    // Starting at 7 makes the check below prove that a failed read writes 0.
    value = static_cast<T>(7);
    const StatusCode status = formatter.get(Str(text), value);
    if (status.isSuccess())
        return true;
    EXPECT_EQ(status, DPA_E_ISO_SER_UNC_SER_ERR) << text;
    EXPECT_EQ(status.getAlternateMsgNumber(), 864UL) << text;
    EXPECT_EQ(value, static_cast<T>(0)) << text;
    return false;
}

struct LongCase {
    const char *text;
    bool ok;
    long value;
};

// The value is compared only for cases that should read; failed ones are checked inside reads.
void checkLongs(const NumericFormatter &formatter, std::initializer_list<LongCase> cases) {
    for (const LongCase &c : cases) {
        long value = 0;
        EXPECT_EQ(reads(formatter, c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

struct DoubleCase {
    const char *text;
    bool ok;
    double value;
};

void checkDoubles(const NumericFormatter &formatter, std::initializer_list<DoubleCase> cases) {
    for (const DoubleCase &c : cases) {
        double value = 0;
        EXPECT_EQ(reads(formatter, c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(NumericFormatter, DefaultLocaleWritesNoSeparators) {
    ScopedLocale locale("C");
    const NumericFormatter f;
    EXPECT_EQ(written(f, 1234567L), "1234567");
    EXPECT_EQ(written(f, -12), "-12");
    EXPECT_EQ(written(f, static_cast<short>(-32768)), "-32768");
    EXPECT_EQ(written(f, static_cast<signed char>(-5)), "-5");
    EXPECT_EQ(written(f, 4000000000U), "4000000000");
    EXPECT_EQ(written(f, static_cast<unsigned char>(255)), "255");
    // Doubles are written with six significant digits, so 1234567.0 turns to exponent form while
    // -123456.0 does not.
    EXPECT_EQ(written(f, 1234567.0), "1.23457e+06");
    EXPECT_EQ(written(f, 0.5), "0.5");
    EXPECT_EQ(written(f, -123456.0), "-123456");
}

// With no grouping of its own the locale reads separators every three digits and nowhere else.
TEST(NumericFormatter, DefaultLocaleReadsSeparatorsOnlyBetweenGroupsOfThree) {
    ScopedLocale locale("C");
    const NumericFormatter f;
    // A first group of one to three digits and then groups of exactly three: "1234,567" fails on
    // its four-digit first group and "12,34" on its short last one. Blanks around the number and a
    // plus sign are taken; nothing but blanks is not.
    checkLongs(f, {
                      {"1,234", true, 1234},
                      {"1234", true, 1234},
                      {" -1,234,567 ", true, -1234567},
                      {"+12", true, 12},
                      {"12,345,678,901", true, 12345678901},
                      {"2,5", false, 0},
                      {"1,0,0", false, 0},
                      {"12,34", false, 0},
                      {"1234,567", false, 0},
                      {",123", false, 0},
                      {"1,234,", false, 0},
                      {"1,,234", false, 0},
                      {"-,123", false, 0},
                      {"123456789012", false, 0}, // more than eleven digits
                      {"12a", false, 0},
                      {"", false, 0},
                      {"   ", false, 0},
                  });
    // Separators count only in the integer part: after the decimal point a comma fails.
    checkDoubles(f, {
                        {"1,234.5", true, 1234.5},
                        {"0.5", true, 0.5},
                        {"-1.5e+3", true, -1500},
                        {"2,5", false, 0},
                        {"1.5,5", false, 0},
                        {"1,234.5,6", false, 0},
                    });
    float real = 0;
    EXPECT_TRUE(reads(f, "12,345.5", real));
    EXPECT_FLOAT_EQ(real, 12345.5F);
}

TEST(NumericFormatter, NarrowTypesCheckTheirRange) {
    ScopedLocale locale("C");
    const NumericFormatter f;
    signed char tiny = 0;
    // Each narrow type takes only its own range: 300 is too big for a signed char, -1 too small
    // for an unsigned char, 32768 too big for a short.
    EXPECT_FALSE(reads(f, "300", tiny));
    EXPECT_TRUE(reads(f, "-128", tiny));
    EXPECT_EQ(tiny, -128);
    unsigned char byte = 0;
    EXPECT_TRUE(reads(f, "255", byte));
    EXPECT_FALSE(reads(f, "-1", byte));
    short small = 0;
    EXPECT_TRUE(reads(f, "300", small));
    EXPECT_EQ(small, 300);
    EXPECT_FALSE(reads(f, "32,768", small));
    unsigned short word = 0;
    EXPECT_FALSE(reads(f, "70000", word));
    EXPECT_TRUE(reads(f, "65,535", word));
    EXPECT_EQ(word, 65535);
    int whole = 0;
    EXPECT_FALSE(reads(f, "3,000,000,000", whole));
    EXPECT_TRUE(reads(f, "-2,147,483,648", whole));
    unsigned int count = 0;
    EXPECT_TRUE(reads(f, "4,000,000,000", count));
    EXPECT_EQ(count, 4000000000U);
    EXPECT_TRUE(reads(f, "-1", count)); // the 32 bits of the value
    EXPECT_EQ(count, 4294967295U);
    // Unlike -1, a value past 32 bits is refused.
    EXPECT_FALSE(reads(f, "5000000000", count));
}

TEST(NumericFormatter, DecimalCommaAndGroupsOfThree) {
    ScopedLocale locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.ok());
    const NumericFormatter f;
    // The German locale groups with '.' and uses ',' as decimal point, so a comma in a whole
    // number fails.
    EXPECT_EQ(written(f, 1234567L), "1.234.567");
    EXPECT_EQ(written(f, -123456), "-123.456");
    EXPECT_EQ(written(f, -12), "-12");
    EXPECT_EQ(written(f, 123), "123");
    EXPECT_EQ(written(f, 4000000000U), "4.000.000.000");
    EXPECT_EQ(written(f, 1234.5), "1.234,5");
    EXPECT_EQ(written(f, 1234567.0), "1,23457e+06");
    EXPECT_EQ(written(f, 0.5), "0,5");

    checkLongs(f, {
                      {"1.234.567", true, 1234567},
                      {"-123.456", true, -123456},
                      {"1234567", true, 1234567},
                      {"2.5", false, 0},
                      {"1.0.0", false, 0},
                      {"1,234", false, 0},
                  });
    // Read as a double, "1,234" is one and a fraction, and "2.5" fails as a misplaced group.
    checkDoubles(f, {
                        {"1.234,5", true, 1234.5},
                        {"2,5", true, 2.5},
                        {"1,234", true, 1.234},
                        {"2.5", false, 0},
                        {"1.234.5", false, 0},
                    });
}

TEST(NumericFormatter, GroupsOfThreeThenTwo) {
    ScopedLocale locale("en_IN.UTF-8");
    ASSERT_TRUE(locale.ok());
    const NumericFormatter f;
    // The first group from the right has three digits and the others two: 123456789 splits as
    // 12,34,56,789, and groups of three are then refused.
    EXPECT_EQ(written(f, 123456789L), "12,34,56,789");
    EXPECT_EQ(written(f, -1234567), "-12,34,567");
    EXPECT_EQ(written(f, 1234), "1,234");
    // 123456.0 has six significant digits, so it is written whole and grouped like an integer.
    EXPECT_EQ(written(f, 123456.0), "1,23,456");
    checkLongs(f, {
                      {"12,34,56,789", true, 123456789},
                      {"1,234", true, 1234},
                      {"123,456,789", false, 0},
                      {"1,23,4567", false, 0},
                  });
}

TEST(NumericFormatter, SeparatorOfSeveralBytes) {
    ScopedLocale locale("de_CH.UTF-8");
    ASSERT_TRUE(locale.ok());
    const NumericFormatter f;
    const std::string apostrophe = "\xe2\x80\x99"; // U+2019
    // The separator is three bytes long and written whole between groups.
    EXPECT_EQ(written(f, 1234567L), "1" + apostrophe + "234" + apostrophe + "567");
    long value = 0;
    EXPECT_TRUE(reads(f, ("-1" + apostrophe + "234").c_str(), value));
    EXPECT_EQ(value, -1234);
    // An ASCII apostrophe is not this locale's separator.
    EXPECT_FALSE(reads(f, "1'234", value));
    EXPECT_FALSE(reads(f, "1\xe2\x80", value)); // a cut separator
}

TEST(NumericFormatter, DelimitersAreReadWhenMade) {
    // Declared outside the block so they outlive the German locale and show what they read while
    // it was set.
    NumericFormatter german;
    NumericFormatter defaults;
    {
        ScopedLocale locale("de_DE.UTF-8");
        ASSERT_TRUE(locale.ok());
        german = NumericFormatter();
        StatusCode failed(PLACE_HOLDER_STATUSCODE);
        // Made for the process default locale, this one writes no separators even while German is
        // set.
        defaults = NumericFormatter(failed, PROCESS_DEFAULT_LOCALE);
        EXPECT_EQ(written(defaults, 1234567L), "1234567");
    }
    // Back in "C": the formatters keep what they read, and so do their copies.
    const NumericFormatter copy(german);
    EXPECT_EQ(written(copy, 1234567L), "1.234.567");
    long value = 0;
    EXPECT_TRUE(reads(copy, "1.234.567", value));
    EXPECT_EQ(value, 1234567);
    // reset drops the delimiters read, leaving writing without separators; setDefaults brings back
    // reading with ',' between groups.
    german.reset();
    EXPECT_EQ(written(german, 1234567L), "1234567");
    german.setDefaults();
    EXPECT_TRUE(reads(german, "1,234", value));
}

} // namespace
} // namespace qv::test
