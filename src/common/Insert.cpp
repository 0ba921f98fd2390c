/*
 * Reads insert formats out of a message text, captures one argument per format into a typed
 * variant, and renders it back as text. set and setDataPointer both go through commonSet:
 * getFormatString cuts out the format, letterKind finds the conversion letter and checks that a
 * numeric layout is plain, and the value is stored by kind. format and toBaseString render through
 * merge: numeric kinds go to snprintf with a position-free conversion, and object kinds go to the
 * InsertObjectOps registered for their type. InsertList keeps up to nine inserts and looks them up
 * by position.
 */
#include "common/Insert.h"

#include "common/FormatLayout.h"
#include "common/Trace.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qv {

namespace {

constexpr const char *TAG = "XMSG";

// Symbols that may follow the '%' (or "%N$") of a numeric format, its letter included, as the
// string formatter allows them.
constexpr int kMaxDirectiveSymbols = 7;

// Holds one slot per InsertObjectType, indexed by its value 0 to 2. The slots are atomic so
// setObjectOps may run on another thread, and the release store pairs with the acquire load in
// opsFor so the ops are seen whole.
std::array<std::atomic<const InsertObjectOps *>, 3> objectOps{};

const InsertObjectOps *opsFor(InsertObjectType type) {
    return objectOps[static_cast<std::size_t>(type)].load(std::memory_order_acquire);
}

// The type of object that an insert kind holds.
InsertObjectType objectTypeOfKind(int kind) {
    switch (kind) {
    case Insert::KIND_OID_NAME:
        return InsertObjectType::OBJECT_IDENTIFIER;
    case Insert::KIND_OBJECT_ID:
        return InsertObjectType::OBJECT_IDENTIFICATION;
    // Kinds 103 and 104 land here; commonSet calls this only in its default branch, which only
    // object kinds reach.
    default:
        return InsertObjectType::ATTRIBUTE;
    }
}

bool isNumericKind(int kind) {
    return kind >= Insert::KIND_INT && kind <= Insert::KIND_LONG_DOUBLE;
}

// The length of the system's own conversion code that begins at TEXT (LEFT bytes), 0 for none.
int ownCodeLength(const char *text, int left) {
    auto startsWith = [&](const char *code) {
        const int n = static_cast<int>(std::strlen(code));
        return left >= n && std::memcmp(text, code, static_cast<std::size_t>(n)) == 0;
    };
    if (startsWith("Oidn"))
        return 4;
    if (startsWith("Oin"))
        return 3;
    if (startsWith("AN") || startsWith("AV"))
        return 2;
    return 0;
}

// The index in FORMAT (LENGTH bytes) where the conversion text begins: after the '%', and after
// the position digit and '$' when there is one.
int conversionStart(const Str &format) { return Insert::Position(format, 0) > 0 ? 3 : 1; }

// True when the symbols from START up to the conversion letter at LETTER hold only flags, a
// width, a precision and, for kinds 3 and 5, the 'l' directly before the letter; nothing else
// may reach the C formatter.
bool isPlainLayout(const char *format, int start, int letter, int kind) {
    // The span from start through the letter is capped at seven symbols. For "%1$10.3ld", start is
    // 3 and the letter is at 8, giving 6, which is accepted. "%-+010.333d" spans 10 symbols from
    // index 1 and is refused.
    if (letter + 1 - start > kMaxDirectiveSymbols)
        return false;
    int end = letter;
    if (kind == Insert::KIND_LONG || kind == Insert::KIND_LONG_DOUBLE)
        --end; // the 'l'
    if (end < start)
        return false;
    // The layout is plain only when formatLayoutEnd consumes every symbol up to end. For "%*d" it
    // stops at index 1 while end is 2, so the format is refused.
    return formatLayoutEnd(format, static_cast<std::size_t>(start),
                           static_cast<std::size_t>(end)) == static_cast<std::size_t>(end);
}

// Renders VALUE with the C conversion CONVERSION, cut to MAX_NUMERIC_INSERT_BYTES.
template <typename V> Str cFormat(const std::string &conversion, V value) {
    // Room for MAX_NUMERIC_INSERT_BYTES characters and the NUL. snprintf cuts longer output, and
    // its count of the full length is not used, so the cut text is kept.
    char buffer[MAX_NUMERIC_INSERT_BYTES + 1];
    const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
    // A negative return from snprintf yields the bad-formatting marker instead of the buffer.
    if (n < 0)
        return Str(BAD_FORMATTING_CHARS);
    return Str(buffer);
}

// merge uses this to pass the value as unsigned for o, u, x and X, so the argument type matches
// what those conversions read.
bool isUnsignedLetter(char letter) { return std::strchr("ouxX", letter) != nullptr; }

} // namespace

constinit const Insert INS_UNKNOWN_INS;

// ---- Object values --------------------------------------------------------------------------

Insert::ObjectValue::ObjectValue(const ObjectValue &other)
    : ops_(other.ops_), object_(other.ops_->copy(other.object_)) {}

// The moved-from value keeps its ops but holds a null object, so its destructor and move
// assignment skip destroy.
Insert::ObjectValue::ObjectValue(ObjectValue &&other) noexcept
    : ops_(other.ops_), object_(other.object_) {
    other.object_ = nullptr;
}

Insert::ObjectValue &Insert::ObjectValue::operator=(const ObjectValue &other) {
    if (this != &other) {
        // Copying first and then moving in means a throwing ops->copy leaves this object
        // unchanged.
        ObjectValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Insert::ObjectValue &Insert::ObjectValue::operator=(ObjectValue &&other) noexcept {
    if (this != &other) {
        if (object_)
            ops_->destroy(object_);
        ops_ = other.ops_;
        object_ = other.object_;
        other.object_ = nullptr;
    }
    return *this;
}

Insert::ObjectValue::~ObjectValue() {
    if (object_)
        ops_->destroy(object_);
}

void Insert::setObjectOps(InsertObjectType type, const InsertObjectOps *ops) {
    objectOps[static_cast<std::size_t>(type)].store(ops, std::memory_order_release);
}

// ---- Reading formats ------------------------------------------------------------------------

int Insert::isTypeCharacter(char c) {
    // The NUL check is needed because strchr finds the terminator of its set when searching for
    // '\0', which would otherwise count as a letter.
    return c != '\0' && std::strchr("sdiuoxXfeEcCOA", c) != nullptr ? 1 : 0;
}

int Insert::Position(const Str &text, int index) {
    const char *p = text.ptr();
    // Both the digit and the '$' must lie inside the text. For "%1$d" (4 bytes), index 0 passes
    // because 2 < 4.
    if (index < 0 || index + 2 >= text.numBytes())
        return 0;
    const char digit = p[index + 1];
    if (digit >= '1' && digit <= '9' && p[index + 2] == '$')
        return digit - '0';
    return 0;
}

int Insert::LengthFormatChars(const Str &text, int index) {
    const char *p = text.ptr();
    const int n = text.numBytes();
    if (index < 0 || index >= n)
        return 0;
    int j = index + 1;
    // Skips everything up to the first conversion letter, so flags, width and any stray symbols
    // become part of the format.
    while (j < n && !isTypeCharacter(p[j]))
        ++j;
    // With no letter before the end, the '%' stands alone as a one-byte format.
    if (j == n)
        return 1;
    if (p[j] == 'O' || p[j] == 'A') {
        const int code = ownCodeLength(p + j, n - j);
        if (code > 0)
            return j + code - index;
        // An O or A that starts no known code makes the format run from the symbol after '%' to
        // the next blank, tab, newline or '.'. So "%Ox text" gives length 3.
        int k = index + 1;
        while (k < n && std::strchr(" \t\n.", p[k]) == nullptr)
            ++k;
        return k - index;
    }
    // For "%2$5d", j lands on 'd' at 4, giving length 5, with the position included.
    return j + 1 - index;
}

int Insert::ConvertTypeCharacterToTypeCode(const Str &format, int index) {
    const char *p = format.ptr();
    const int n = format.numBytes();
    if (index < 0 || index >= n)
        return KIND_NONE;
    // Only the symbol directly before the letter counts: "%ld" gives KIND_LONG and "%lf" gives
    // KIND_LONG_DOUBLE.
    const bool longBefore = index > 0 && p[index - 1] == 'l';
    switch (p[index]) {
    case 's':
        return KIND_STRING;
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return longBefore ? KIND_LONG : KIND_INT;
    case 'f':
    case 'e':
    case 'E':
        return longBefore ? KIND_LONG_DOUBLE : KIND_DOUBLE;
    case 'c':
        return KIND_CHAR;
    case 'C':
        return KIND_WCHAR;
    case 'O':
        switch (ownCodeLength(p + index, n - index)) {
        case 4:
            return KIND_OID_NAME;
        case 3:
            return KIND_OBJECT_ID;
        default:
            return KIND_NONE;
        }
    case 'A':
        if (ownCodeLength(p + index, n - index) != 2)
            return KIND_NONE;
        return p[index + 1] == 'N' ? KIND_ATTR_NAME : KIND_ATTR_VALUE;
    default:
        return KIND_NONE;
    }
}

Str Insert::getFormatString(const Str &text, int index) {
    Str out;
    const int length = LengthFormatChars(text, index);
    if (length > 0)
        out.loadBuffer(text.ptr() + index, length);
    return out;
}

int Insert::getPosition() const { return Position(format_, 0); }

int Insert::set(const Str &text, int index, va_list &args, const QvLocale *locale) {
    Trace trc(TAG, "Insert::set", 4);
    return commonSet(text, index, &args, nullptr, locale);
}

int Insert::setDataPointer(const Str &text, int index, const void *data, const QvLocale *locale) {
    Trace trc(TAG, "Insert::setDataPointer", 4);
    // A null DATA is refused here because commonSet dereferences it for every kind.
    if (data == nullptr)
        return 0;
    return commonSet(text, index, nullptr, data, locale);
}

int Insert::letterKind(const Str &format, bool &plain) {
    plain = true;
    const char *f = format.ptr();
    const int length = format.numBytes();
    if (length == 0 || f[0] != '%')
        return KIND_NONE;
    int letter = conversionStart(format);
    while (letter < length && !isTypeCharacter(f[letter]))
        ++letter;
    if (letter >= length)
        return KIND_NONE;
    const int kind = ConvertTypeCharacterToTypeCode(format, letter);
    // Non-numeric kinds are always plain; a numeric kind must also pass isPlainLayout. For
    // example, "%*d" gives KIND_INT with plain false.
    plain = !isNumericKind(kind) || isPlainLayout(f, conversionStart(format), letter, kind);
    return kind;
}

int Insert::KindAt(const Str &text, int index) {
    bool plain = true;
    // Runs the same checks as commonSet without taking any argument, so a caller can learn
    // beforehand whether the insert is readable.
    const int kind = letterKind(getFormatString(text, index), plain);
    return plain ? kind : KIND_NONE;
}

Insert Insert::unreadable(const Str &text, int index) {
    Insert insert;
    insert.format_ = getFormatString(text, index);
    return insert;
}

int Insert::commonSet(const Str &text, int index, va_list *args, const void *data,
                      const QvLocale *locale) {
    if (locale)
        locale_ = *locale;
    Str format = getFormatString(text, index);
    bool plain = true;
    const int kind = letterKind(format, plain);
    if (kind == KIND_NONE)
        return 0;
    if (!plain) {
        // The caller passed a value of the letter's type: it is taken all the same, so that the
        // inserts after this one still receive their own arguments.
        if (args && kind == KIND_INT)
            (void)va_arg(*args, int);
        else if (args && kind == KIND_LONG)
            (void)va_arg(*args, long);
        else if (args)
            (void)va_arg(*args, double);
        return 0;
    }

    // The value is built in a local and committed at the end, so a throw from an object copy
    // leaves value_, format_ and kind_ as they were.
    Value value;
    switch (kind) {
    case KIND_STRING: {
        const char *chars = args ? va_arg(*args, const char *) : static_cast<const char *>(data);
        value.emplace<Str>(chars ? chars : BAD_FORMATTING_CHARS);
        break;
    }
    case KIND_INT:
        // Through va_arg, the int, char and short kinds are read as int because variadic arguments
        // are promoted; through DATA, each kind is read at its own width.
        value = args ? va_arg(*args, int) : *static_cast<const int *>(data);
        break;
    case KIND_LONG:
        value = args ? va_arg(*args, long) : *static_cast<const long *>(data);
        break;
    case KIND_DOUBLE:
    case KIND_LONG_DOUBLE:
        // A long-double kind still reads a double, both from ARGS and through DATA.
        value = args ? va_arg(*args, double) : *static_cast<const double *>(data);
        break;
    case KIND_CHAR:
        value =
            args ? static_cast<char>(va_arg(*args, int) & 0xff) : *static_cast<const char *>(data);
        break;
    case KIND_WCHAR:
        value = args ? static_cast<unsigned short>(va_arg(*args, int) & 0xffff)
                     : *static_cast<const unsigned short *>(data);
        break;
    default: {
        const void *source = args ? va_arg(*args, const void *) : data;
        // With no ops registered, the argument has still been consumed but the value stays
        // monostate, so merge later renders BAD_FORMATTING_CHARS.
        if (const InsertObjectOps *ops = opsFor(objectTypeOfKind(kind)))
            value.emplace<ObjectValue>(ops, ops->copy(source));
        break;
    }
    }
    value_ = std::move(value);
    format_ = format;
    kind_ = kind;
    return 1;
}

void Insert::clearInsertData() {
    value_ = std::monostate{};
    kind_ = KIND_NONE;
}

// ---- Rendering ------------------------------------------------------------------------------

std::string Insert::getFormatStringWithoutPositionNumbers() const {
    const char *f = format_.ptr();
    const int length = format_.numBytes();
    const int start = conversionStart(format_);
    int letter = start;
    while (letter < length && !isTypeCharacter(f[letter]))
        ++letter;
    if (letter >= length)
        return "%";
    int end = letter;
    // A trailing 'l' is dropped here and added back only for KIND_LONG, so "%lf" (kind 5) reaches
    // snprintf as "%f", matching the stored double.
    if (end > start && f[end - 1] == 'l')
        --end;
    std::string conversion = "%";
    // For "%2$-8.3ld", start is 3, so "2$" is left out and the result is "%-8.3ld".
    conversion.append(f + start, static_cast<std::size_t>(end - start));
    if (kind_ == KIND_LONG)
        conversion += 'l';
    conversion += f[letter];
    return conversion;
}

Str Insert::merge(const std::string &conversion, const QvLocale &locale) const {
    // The last symbol of the conversion is its letter. The empty conversion passed for non-numeric
    // kinds gives '\0', which no unsigned test matches.
    const char letter = conversion.empty() ? '\0' : conversion.back();
    switch (kind_) {
    case KIND_STRING:
        return std::get<Str>(value_);
    case KIND_INT: {
        const int v = std::get<int>(value_);
        // o, u, x and X take an unsigned argument, so the 32-bit -1 under "%x" prints ffffffff.
        if (isUnsignedLetter(letter))
            return cFormat(conversion, static_cast<unsigned int>(v));
        return cFormat(conversion, v);
    }
    case KIND_LONG: {
        const long v = std::get<long>(value_);
        if (isUnsignedLetter(letter))
            return cFormat(conversion, static_cast<unsigned long>(v));
        return cFormat(conversion, v);
    }
    case KIND_DOUBLE:
    case KIND_LONG_DOUBLE:
        return cFormat(conversion, std::get<double>(value_));
    case KIND_CHAR: {
        const char c = std::get<char>(value_);
        Str out;
        // A NUL character renders as the empty string, and so does a zero wide symbol below.
        if (c != '\0')
            out.loadBuffer(&c, 1);
        return out;
    }
    case KIND_WCHAR: {
        Str out;
        const unsigned short symbol = std::get<unsigned short>(value_);
        if (symbol != 0)
            out.push(symbol);
        return out;
    }
    default:
        // Object kinds render through the ops stored with the object; without an object the insert
        // shows BAD_FORMATTING_CHARS.
        if (const auto *object = std::get_if<ObjectValue>(&value_))
            return object->ops()->render(object->object(), kind_, locale);
        return Str(BAD_FORMATTING_CHARS);
    }
}

Str Insert::format(const QvLocale *locale) const {
    Trace trc(TAG, "Insert::format", 4);
    if (kind_ == KIND_NONE)
        return Str(BAD_FORMATTING_CHARS);
    const QvLocale chosen = locale ? *locale : QvLocale();
    // Only numeric kinds need a C conversion; the others get an empty one, which merge does not
    // use.
    return merge(isNumericKind(kind_) ? getFormatStringWithoutPositionNumbers() : std::string(),
                 chosen);
}

Str Insert::toBaseString(const QvLocale *locale) const {
    Trace trc(TAG, "Insert::toBaseString", 4);
    const QvLocale chosen = locale ? *locale : QvLocale();
    switch (kind_) {
    case KIND_NONE:
        return Str();
    case KIND_INT:
        return merge("%d", chosen);
    case KIND_LONG:
        return merge("%ld", chosen);
    case KIND_DOUBLE:
    case KIND_LONG_DOUBLE:
        // Doubles lose their fraction here: 2.7 renders through "%.0f" as "3".
        return merge("%.0f", chosen);
    default:
        // Strings, characters and objects render as they do in format, since merge uses no
        // conversion for them.
        return merge(std::string(), chosen);
    }
}

// ---- Objects held -----------------------------------------------------------------------------

const void *Insert::getObject() const {
    const auto *object = std::get_if<ObjectValue>(&value_);
    return object ? object->object() : nullptr;
}

namespace {

// If either pointer is null, the copy ends with 0. Otherwise the ops' assign writes into TARGET,
// whose type the caller matched to the kind.
int copyObjectOut(const void *object, const InsertObjectOps *ops, void *target) {
    if (object == nullptr || ops == nullptr)
        return 0;
    ops->assign(target, object);
    return 1;
}

} // namespace

int Insert::getInsertData(Oid &out) const {
    const auto *object = std::get_if<ObjectValue>(&value_);
    // The kind is checked as well as the held value, so an Oid is copied out only of a kind-101
    // insert.
    if (kind_ != KIND_OID_NAME || object == nullptr)
        return 0;
    return copyObjectOut(object->object(), object->ops(), &out);
}

int Insert::getInsertData(ValueObjectIdentification &out) const {
    const auto *object = std::get_if<ObjectValue>(&value_);
    if (kind_ != KIND_OBJECT_ID || object == nullptr)
        return 0;
    return copyObjectOut(object->object(), object->ops(), &out);
}

int Insert::getInsertData(Attribute &out) const {
    const auto *object = std::get_if<ObjectValue>(&value_);
    if ((kind_ != KIND_ATTR_NAME && kind_ != KIND_ATTR_VALUE) || object == nullptr)
        return 0;
    return copyObjectOut(object->object(), object->ops(), &out);
}

// ---- InsertList -----------------------------------------------------------------------------

int InsertList::addInsert(const Insert &insert) {
    // The list is capped at MAX_INSERTS, so a tenth add is refused and the list is left as it was.
    if (getCount() >= MAX_INSERTS)
        return 0;
    inserts_.push_back(insert);
    return 1;
}

const Insert *InsertList::getNthInsert(int n) const {
    for (std::size_t i = 0; i < inserts_.size(); ++i) {
        const int position = inserts_[i].getPosition();
        // A matching position wins, and an insert without a position answers to its 1-based place
        // in the list. With "%2$s" then "%d", getNthInsert(2) returns the first insert, because
        // its position 2 matches before the second insert's place is reached.
        if (position == n || (position == 0 && static_cast<int>(i) + 1 == n))
            return &inserts_[i];
    }
    return nullptr;
}

} // namespace qv
