// Inserts: reading insert formats, rendering each kind, the bounds on what reaches the C
// formatter, objects of the higher libraries through their registered operations, and lists.

#include "common/Insert.h"
#include "common/InsertString.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {
namespace {

// Renders TEXT with the inserts read from ARGS, in US English.
template <typename... A> std::string render(const char *text, A... args) {
    const InsertString inserts(Str(text), &USENG_LOCALE, args...);
    const Str out = inserts.format(nullptr);
    // The length comes from numBytes rather than from a terminating zero.
    return std::string(out.ptr(), static_cast<std::size_t>(out.numBytes()));
}

TEST(Insert, ReadsFormatLengthKindAndPosition) {
    struct Case {
        const char *text;
        int index;
        int length;
        int kind;
        int position;
    };
    // Each case gives the byte offset of the '%' and the expected length from '%' through the
    // conversion code, the kind, and the number before '$' (0 when there is none); the first case,
    // offset 60, is "%2$d": 4 bytes, KIND_INT, position 2. "%10$s" and "%0$s" both give position
    // 0, so only the numbers 1 to 9 count as positions, as many as an InsertList holds.
    const Case cases[] = {
        {"Deletion of the temporary file %1$s failed with return code %2$d.", 60, 4,
         Insert::KIND_INT, 2},
        {"%1$Oidn", 0, 7, Insert::KIND_OID_NAME, 1},
        {"%1$Oin", 0, 6, Insert::KIND_OBJECT_ID, 1},
        {"%1$AN", 0, 5, Insert::KIND_ATTR_NAME, 1},
        {"%2$AV", 0, 5, Insert::KIND_ATTR_VALUE, 2},
        {"%1$ld", 0, 5, Insert::KIND_LONG, 1},
        {"%1$lf", 0, 5, Insert::KIND_LONG_DOUBLE, 1},
        {"%1$5.2f", 0, 7, Insert::KIND_DOUBLE, 1},
        {"%3$c and", 0, 4, Insert::KIND_CHAR, 3},
        {"%s", 0, 2, Insert::KIND_STRING, 0},
        {"%10$s", 0, 5, Insert::KIND_STRING, 0},
        {"%0$s", 0, 4, Insert::KIND_STRING, 0},
        // A code that begins with O or A but is none of the four runs to the next blank.
        {"%1$Oix and more", 0, 6, Insert::KIND_NONE, 1},
        {"%1$Ab.c", 0, 5, Insert::KIND_NONE, 1},
        // No conversion letter before the end: the '%' alone.
        {"50%", 2, 1, Insert::KIND_NONE, 0},
        // Layouts that the C formatter may not be given.
        {"%1$*d", 0, 5, Insert::KIND_NONE, 1},
        {"%1$hd", 0, 5, Insert::KIND_NONE, 1},
        {"%1$lld", 0, 6, Insert::KIND_NONE, 1},
        {"%1$Lf", 0, 5, Insert::KIND_NONE, 1},
        {"%1$-+ #0123d", 0, 12, Insert::KIND_NONE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Str text(c.text);
        // The three readers are called on the same offset and must agree on where the format ends.
        EXPECT_EQ(Insert::LengthFormatChars(text, c.index), c.length);
        EXPECT_EQ(Insert::KindAt(text, c.index), c.kind);
        EXPECT_EQ(Insert::Position(text, c.index), c.position);
    }
}

TEST(Insert, RendersEachKind) {
    struct Case {
        const char *what;
        std::string actual;
        const char *expected;
    };
    // Field width is applied to numbers but not to text ("[%1$-20s]" gives "[abc]"). The int -1
    // under %u gives 4294967295, so an int is read as 32 bits, while %ld carries 1L << 40 in full.
    // %c keeps only the low byte, so 0x141 shows as 0x41, "A". "%1$Ox" is given no argument and
    // shows zzz.
    const Case cases[] = {
        {"text", render("%1$s", "abc"), "abc"},
        {"width not applied to text", render("[%1$-20s]", "abc"), "[abc]"},
        {"null text", render("%1$s", static_cast<const char *>(nullptr)), "zzz"},
        {"int", render("%1$d", -7), "-7"},
        {"hexadecimal", render("%1$x", 255), "ff"},
        {"unsigned", render("%1$u", -1), "4294967295"},
        {"long holds 64 bits", render("%1$ld", 1L << 40), "1099511627776"},
        {"unsigned long", render("%1$lX", -1L), "FFFFFFFFFFFFFFFF"},
        {"double with width and precision", render("%1$5.2f", 2.5), " 2.50"},
        {"double with l", render("%1$lf", 0.25), "0.250000"},
        {"character", render("%1$c", 65), "A"},
        {"character from the low byte", render("%1$c", 0x141), "A"},
        {"wide character", render("%1$C", 0x42), "B"},
        {"unknown code", render("%1$Ox"), "zzz"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Insert, NumericRenderingIsBoundedAndRefusedLayoutsKeepLaterArgumentsInPlace) {
    // A large double in full, and a wide field cut at the bound, never past it.
    const std::string large = render("%1$f", 1e300);
    // 1e300 under %f has 301 integer digits, a point and six decimals: 301 + 1 + 6 = 308 bytes, so
    // a large double is not cut.
    EXPECT_EQ(large.size(), 308U);
    EXPECT_EQ(large.substr(0, 2), "10");
    // The width of 999999 is cut at MAX_NUMERIC_INSERT_BYTES; the padding comes before the digit,
    // so the cut keeps only spaces and drops the 5.
    const std::string wide = render("%1$999999d", 5);
    EXPECT_EQ(wide.size(), static_cast<std::size_t>(MAX_NUMERIC_INSERT_BYTES));
    EXPECT_EQ(wide.find_first_not_of(' '), std::string::npos);

    // The value of a refused numeric format is taken and dropped: the next insert still gets
    // its own argument.
    EXPECT_EQ(render("%1$hd %2$s", 5, "next"), "zzz next");
    EXPECT_EQ(render("%1$*d %2$s", 5, "next"), "zzz next");
    EXPECT_EQ(render("%1$lld %2$s", 5L, "next"), "zzz next");
    EXPECT_EQ(render("%1$Lf %2$s", 1.5, "next"), "zzz next");
}

TEST(Insert, CopiesAndPositions) {
    Insert insert;
    // A default Insert has no kind, formats to zzz and gives an empty base string.
    EXPECT_EQ(insert.getKind(), Insert::KIND_NONE);
    EXPECT_EQ(insert.format(nullptr), "zzz");
    EXPECT_EQ(insert.toBaseString(nullptr), "");

    const int value = 42;
    // setDataPointer returns 1 when the format at the offset is read; the position comes from the
    // format, and format applies the width ("   42"), while toBaseString drops it ("42").
    ASSERT_EQ(insert.setDataPointer(Str("%2$5d"), 0, &value, &USENG_LOCALE), 1);
    EXPECT_EQ(insert.getPosition(), 2);
    EXPECT_EQ(insert.getFormat(), "%2$5d");
    EXPECT_EQ(insert.format(nullptr), "   42");
    EXPECT_EQ(insert.toBaseString(nullptr), "42");
    ASSERT_NE(insert.getLocale(), nullptr);
    EXPECT_EQ(*insert.getLocale(), USENG_LOCALE);

    const Insert copy(insert);
    // A failed read leaves the insert as it was.
    EXPECT_EQ(insert.setDataPointer(Str("%1$Ox"), 0, &value, nullptr), 0);
    EXPECT_EQ(insert.setDataPointer(Str("%1$d"), 0, nullptr, nullptr), 0);
    EXPECT_EQ(insert.format(nullptr), "   42");
    // The copy was taken before the failed reads and gives the same text.
    EXPECT_EQ(copy.format(nullptr), "   42");

    const double real = 2.6;
    ASSERT_EQ(insert.setDataPointer(Str("%1$8.3f"), 0, &real, nullptr), 1);
    // toBaseString drops width and precision: 2.6 under "%1$8.3f" gives "3", not "   2.600".
    EXPECT_EQ(insert.toBaseString(nullptr), "3");
}

// A stand-in for an object of a higher library: a name, rendered with the kind and locale.
struct FakeObject {
    std::string name;
};

// The four operations are, in order: make a copy of SOURCE (or a new object named placeholder when
// SOURCE is null), delete, assign one object to another, and render as name/kind/locale.
const InsertObjectOps fakeOps = {
    [](const void *source) -> void * {
        return new FakeObject(source ? *static_cast<const FakeObject *>(source)
                                     : FakeObject{"placeholder"});
    },
    [](void *object) noexcept { delete static_cast<FakeObject *>(object); },
    [](void *target, const void *object) {
        *static_cast<FakeObject *>(target) = *static_cast<const FakeObject *>(object);
    },
    [](const void *object, int kind, const QvLocale &locale) {
        // The middle number is the kind the insert passes, so the tests below read 101 for %Oidn,
        // 103 for %AN and 104 for %AV from the output.
        const std::string text = static_cast<const FakeObject *>(object)->name + "/" +
                                 std::to_string(kind) + "/" + locale.toString().ptr();
        return Str(text.c_str());
    },
};

class InsertObjects : public ::testing::Test {
  protected:
    // setObjectOps is called on the class, so a registration outlives the test that made it; both
    // types are cleared so later tests see none.
    void TearDown() override {
        Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFIER, nullptr);
        Insert::setObjectOps(InsertObjectType::ATTRIBUTE, nullptr);
    }
};

TEST_F(InsertObjects, WithoutRegisteredOperationsShowZzzAndTakeTheirArgument) {
    const FakeObject object{"printer"};
    // Each object format still takes its pointer argument without operations, so "end" reaches
    // %5$s.
    EXPECT_EQ(render("%1$Oidn %2$Oin %3$AN %4$AV %5$s", &object, &object, &object, &object, "end"),
              "zzz zzz zzz zzz end");
}

TEST_F(InsertObjects, RegisteredOperationsCopyRenderAndHandOut) {
    Insert::setObjectOps(InsertObjectType::OBJECT_IDENTIFIER, &fakeOps);
    Insert::setObjectOps(InsertObjectType::ATTRIBUTE, &fakeOps);
    FakeObject object{"printer"};

    // With operations registered for both types, %Oidn and %AV render through them, while %Oin
    // still shows zzz.
    EXPECT_EQ(render("%1$Oidn, %2$AV, %3$Oin", &object, &object, &object),
              "printer/101/en_US, printer/104/en_US, zzz");
    // A null object pointer is handed to the copy operation, which makes the placeholder object.
    EXPECT_EQ(render("%1$AN", static_cast<const FakeObject *>(nullptr)), "placeholder/103/en_US");

    Insert insert;
    ASSERT_EQ(insert.setDataPointer(Str("%1$Oidn"), 0, &object, nullptr), 1);
    // The insert made its own copy when it was read, so renaming the original afterwards does not
    // reach it or the copy taken from it.
    object.name = "changed";
    const Insert copy(insert);
    const QvLocale german(ThinLocale::LOCALE_de_DE);
    EXPECT_EQ(copy.format(&german), "printer/101/de_DE");

    FakeObject out{"untouched"};
    // getInsertData answers 1 only when the insert's object type matches the overload taken, Oid
    // for %Oidn and Attribute for %AN, and then assigns the held copy into the target.
    EXPECT_EQ(copy.getInsertData(reinterpret_cast<Oid &>(out)), 1);
    EXPECT_EQ(out.name, "printer");
    EXPECT_EQ(copy.getInsertData(reinterpret_cast<Attribute &>(out)), 0);

    Insert attribute;
    ASSERT_EQ(attribute.setDataPointer(Str("%1$AN"), 0, &object, nullptr), 1);
    EXPECT_EQ(attribute.getInsertData(reinterpret_cast<Oid &>(out)), 0);
    EXPECT_EQ(attribute.getInsertData(reinterpret_cast<Attribute &>(out)), 1);
    // The attribute insert was read after the rename, so its copy is named changed.
    EXPECT_EQ(out.name, "changed");
}

TEST(InsertList, HoldsNineAndFindsInsertsByPosition) {
    auto textInsert = [](const char *format, const char *text) {
        Insert insert;
        EXPECT_EQ(insert.setDataPointer(Str(format), 0, text, nullptr), 1);
        return insert;
    };
    InsertList full;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(full.addInsert(textInsert("%s", "x")), 1);
    EXPECT_EQ(full.addInsert(textInsert("%s", "x")), 0);
    EXPECT_EQ(full.getCount(), 9);

    InsertList positioned;
    positioned.addInsert(textInsert("%2$s", "two"));
    positioned.addInsert(textInsert("%3$s", "three"));
    positioned.addInsert(textInsert("%1$s", "one"));
    // Inserts added out of order are found by their own position, not by the order of addition.
    ASSERT_NE(positioned.getNthInsert(3), nullptr);
    EXPECT_EQ(positioned.getNthInsert(3)->format(nullptr), "three");
    EXPECT_EQ(positioned.getNthInsert(4), nullptr);

    InsertList plain;
    plain.addInsert(textInsert("%s", "a"));
    plain.addInsert(textInsert("%s", "b"));
    plain.addInsert(textInsert("%s", "c"));
    ASSERT_NE(plain.getNthInsert(3), nullptr);
    // Unnumbered inserts are found by the order in which they were added.
    EXPECT_EQ(plain.getNthInsert(3)->format(nullptr), "c");
    EXPECT_EQ(plain.getNthInsert(4), nullptr);

    const InsertList copy(positioned);
    // The copy keeps each insert with its position.
    EXPECT_EQ(copy.getNthInsert(1)->format(nullptr), "one");
}

} // namespace
} // namespace qv::test
