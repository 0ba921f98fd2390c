#pragma once
// Message inserts: the typed values shown in the insert formats of a message text.
//
// Message texts carry insert formats in the X/Open positional form of the C printf
// conversions ("%1$s", "%2$d", "%1$5.2f") and four conversions of the system's own: "Oidn" (an
// object identifier, shown by name), "Oin" (an object identification), "AN" (an attribute,
// shown by its type's name) and "AV" (an attribute, shown by its values). An insert format is
// '%', an optional position (one digit 1 to 9 and '$'), flags, width, precision and the length
// modifier 'l', and the conversion code. A doubled '%' is not an escape.
//
// An `Insert` is one value read for one insert format; it renders itself as text in a locale.
// A numeric insert renders through the C formatter with the format's own flags, width and
// precision; its format may hold nothing else before the conversion letter (no '*', no other
// length modifier, at most seven characters after the position), or the insert cannot be read.
// The rendering is bounded: at most MAX_NUMERIC_INSERT_BYTES bytes; a wider one is cut.
//
// The values of the kinds "Oidn", "Oin", "AN" and "AV" are objects of the object identifier and
// attribute libraries, which lie above this one. Those libraries register how to copy, destroy
// and render their objects (`Insert::setObjectOps`); until they have, an insert of those kinds
// holds no value, reading it still takes its argument, and it renders BAD_FORMATTING_CHARS.
//
// An `InsertList` holds the inserts of one message, at most nine.
//
// Ownership: an insert owns its value and its locale; a list owns copies of the inserts given
// to it. Thread-safety: inserts and lists belong to one thread at a time; the registration of
// object operations may happen from any thread (before the first insert of that type is read).

#include "common/QvLocale.h"
#include "common/Str.h"

#include <cstdarg>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv {

class Oid;
class ValueObjectIdentification;
class Attribute;

// The types of object that inserts hold and that higher libraries define.
enum class InsertObjectType : int {
    OBJECT_IDENTIFIER = 0,     // Oid: kind "Oidn"
    OBJECT_IDENTIFICATION = 1, // ValueObjectIdentification: kind "Oin"
    ATTRIBUTE = 2,             // Attribute: kinds "AN" and "AV"
};

// How inserts handle the objects of one InsertObjectType. Every member must be set.
struct InsertObjectOps {
    // A new copy of *source, or of the placeholder when source is null (the OID of
    // ID_ATT_GENERIC_DUMMY; an empty identification; an empty attribute of type
    // ID_ATT_GENERIC_DUMMY). Throws std::bad_alloc when memory is exhausted.
    void *(*copy)(const void *source);
    // Deletes an object made by copy.
    void (*destroy)(void *object) noexcept;
    // Copies object into *target, an object of the same type (Insert::getInsertData).
    void (*assign)(void *target, const void *object);
    // The text of object for the insert kind in locale: for Oidn the OID's name, for Oin the
    // identification with OIDs shown by name, for AN the name of the attribute's type, for AV
    // the attribute's display text. Errors of the object's own calls are dropped.
    Str (*render)(const void *object, int kind, const QvLocale &locale);
};

// The text shown for a format that has no insert.
inline constexpr const char *MISSING_INSERT_STRING = "xxx";
// The text shown for an insert that could not be read, and for a null text argument.
inline constexpr const char *BAD_FORMATTING_CHARS = "zzz";
// The most bytes that a numeric insert renders to.
inline constexpr int MAX_NUMERIC_INSERT_BYTES = 511;

class Insert {
  public:
    // Insert kinds, chosen by the conversion code ("with l": the character before the
    // conversion letter is 'l').
    enum Kind : int {
        KIND_NONE = 0,         // nothing; renders "zzz"
        KIND_STRING = 1,       // s: a text
        KIND_INT = 2,          // d i u o x X: a 32-bit int
        KIND_LONG = 3,         // d i u o x X with l: a long (64 bits)
        KIND_DOUBLE = 4,       // f e E: a double
        KIND_LONG_DOUBLE = 5,  // f e E with l: a double
        KIND_CHAR = 6,         // c: one byte
        KIND_WCHAR = 7,        // C: one 16-bit symbol
        KIND_OID_NAME = 101,   // Oidn: an Oid
        KIND_OBJECT_ID = 102,  // Oin: a ValueObjectIdentification
        KIND_ATTR_NAME = 103,  // AN: an Attribute
        KIND_ATTR_VALUE = 104, // AV: an Attribute
    };

    // Empty: kind 0, no format, no value, no locale.
    Insert() = default;
    // Deep copies: the value is copied by its kind, the locale with it.
    Insert(const Insert &other) = default;
    Insert(Insert &&other) noexcept = default;
    Insert &operator=(const Insert &other) = default;
    Insert &operator=(Insert &&other) noexcept = default;
    ~Insert() = default;

    // Reads the insert for the format that begins at INDEX of TEXT, taking its value from ARGS
    // and advancing ARGS past it. The value's type by kind: const char* (null: "zzz"), int,
    // long, double, int (its low byte), int (its low 16 bits), const Oid*, const
    // ValueObjectIdentification*, const Attribute* (null: the placeholder). 1 when read; 0, the
    // insert unchanged, for a format that does not begin with '%', has no conversion letter or
    // has an unknown code (no argument is taken), and for a numeric format whose layout the C
    // formatter may not be given (its argument is taken and dropped). ARGS must be a local
    // va_list of the caller.
    int set(const Str &text, int index, va_list &args, const QvLocale *locale);
    // The same with the value copied from DATA: for kind 1 the characters of the text (ended by
    // a NUL), for every other kind a value of the kind's type. 0 when DATA is null.
    int setDataPointer(const Str &text, int index, const void *data, const QvLocale *locale);

    // The rendered insert in LOCALE (the user's language when null).
    Str format(const QvLocale *locale) const;
    // The insert rendered with the plain conversion of its kind ("%s", "%d", "%ld", "%.0f",
    // "%c", "%C"); empty for kind 0.
    Str toBaseString(const QvLocale *locale) const;
    // The position of the insert's format, 0 when it has none.
    int getPosition() const;

    int getKind() const { return kind_; }
    // The insert's format as written in the text, position included ("%2$d").
    const Str &getFormat() const { return format_; }
    // The locale given when the insert was read, or null.
    const QvLocale *getLocale() const { return locale_ ? &*locale_ : nullptr; }

    // When the insert holds an object of the argument's type (kind 101; 102; 103 or 104),
    // copies it into the argument and gives 1; otherwise 0 and the argument is not changed.
    int getInsertData(Oid &out) const;
    int getInsertData(ValueObjectIdentification &out) const;
    int getInsertData(Attribute &out) const;
    // The object held by a kind-101 to 104 insert, or null.
    const void *getObject() const;

    // The position of a format that begins at INDEX: the digit when TEXT[INDEX + 1] is 1 to 9
    // and TEXT[INDEX + 2] is '$', else 0.
    static int Position(const Str &text, int index);
    // The length of the format that begins at INDEX, from its '%' through its conversion
    // code. For an O or A that begins no valid code, up to the next blank, tab, newline or
    // '.'; with no conversion letter at all, 1 (the '%' alone).
    static int LengthFormatChars(const Str &text, int index);
    // The kind of the conversion letter at INDEX of FORMAT; 0 for none.
    static int ConvertTypeCharacterToTypeCode(const Str &format, int index);

    // The kind that reading the format at INDEX of TEXT would give; 0 when it cannot be read.
    static int KindAt(const Str &text, int index);
    // An empty insert (kind 0, shown "zzz") that keeps the format at INDEX of TEXT, so that it
    // still stands at its position in a list.
    static Insert unreadable(const Str &text, int index);

    // Installs the operations on one type of object (null removes them).
    static void setObjectOps(InsertObjectType type, const InsertObjectOps *ops);

  protected:
    // 1 for a conversion letter: s d i u o x X f e E c C O A.
    static int isTypeCharacter(char c);
    // Reads the insert from ARGS (when not null) or from DATA.
    int commonSet(const Str &text, int index, va_list *args, const void *data,
                  const QvLocale *locale);
    // The rendering of the insert with CONVERSION (used by the numeric kinds) in LOCALE.
    Str merge(const std::string &conversion, const QvLocale &locale) const;
    // The format that begins at INDEX of TEXT (LengthFormatChars bytes).
    static Str getFormatString(const Str &text, int index);
    // The conversion handed to the C formatter: '%', the format's flags, width and precision,
    // 'l' for kind 3, and the conversion letter.
    std::string getFormatStringWithoutPositionNumbers() const;
    void clearInsertData();

  private:
    // The kind of the conversion letter of FORMAT, without the check of its layout; PLAIN tells
    // whether a numeric format's layout may reach the C formatter.
    static int letterKind(const Str &format, bool &plain);

    // An object of a higher library with the operations it was made with.
    class ObjectValue {
      public:
        ObjectValue(const InsertObjectOps *ops, void *object) : ops_(ops), object_(object) {}
        ObjectValue(const ObjectValue &other);
        ObjectValue(ObjectValue &&other) noexcept;
        ObjectValue &operator=(const ObjectValue &other);
        ObjectValue &operator=(ObjectValue &&other) noexcept;
        ~ObjectValue();
        const InsertObjectOps *ops() const { return ops_; }
        const void *object() const { return object_; }

      private:
        const InsertObjectOps *ops_;
        void *object_;
    };

    using Value =
        std::variant<std::monostate, Str, int, long, double, char, unsigned short, ObjectValue>;

    int kind_ = KIND_NONE;
    Str format_;
    Value value_;
    std::optional<QvLocale> locale_;
};

// The empty insert, stored in place of an insert that could not be read.
extern const Insert INS_UNKNOWN_INS;

// The inserts of one message, at most nine, in the order they were added.
class InsertList {
  public:
    static constexpr int MAX_INSERTS = 9;

    InsertList() = default;
    InsertList(const InsertList &other) = default;
    InsertList &operator=(const InsertList &other) = default;
    ~InsertList() = default;

    // Appends a copy; 0 when the list already holds nine inserts, else 1.
    int addInsert(const Insert &insert);
    // In list order, the first insert whose position is N, or whose position is 0 and which
    // is the Nth of the list; null when there is none. The list keeps ownership.
    const Insert *getNthInsert(int n) const;
    int getCount() const { return static_cast<int>(inserts_.size()); }

  protected:
    void clear() { inserts_.clear(); }
    void copy(const InsertList &other) { inserts_ = other.inserts_; }

  private:
    std::vector<Insert> inserts_;
};

} // namespace qv
