/*
 * Stores a message text with its locale and insert list, and renders the text by replacing each
 * '%' format with an insert. The variadic constructors read their arguments through
 * buildInsertList. buildInsertList asks FindInsertFormatString for the format of insert 1, then 2,
 * and so on, so arguments are taken in insert-number order, not in text order. format() later
 * walks the text from left to right and picks each format's insert either by its written position
 * or by its place among the formats.
 */
#include "common/InsertString.h"

#include "common/Trace.h"

#include <cstring>

namespace qv {

namespace {

constexpr const char *TAG = "XMSG";

} // namespace

InsertString::InsertString(const Str &text, const QvLocale *locale, ...)
    : text_(text), locale_(locale ? *locale : PROCESS_DEFAULT_LOCALE) {
    Trace trc(TAG, "InsertString::InsertString", 4);
    va_list args;
    // va_start is anchored on locale, the last named parameter, so the insert arguments are the
    // ones that follow it.
    va_start(args, locale);
    buildInsertList(args, nullptr);
    va_end(args);
}

InsertString::InsertString(const Str &text, const QvLocale &locale, va_list &args)
    : text_(text), locale_(locale) {
    Trace trc(TAG, "InsertString::InsertString", 4);
    // No va_end here: ARGS belongs to the caller, which started it and must end it.
    buildInsertList(args, nullptr);
}

InsertString::InsertString(const Str &text, const QvLocale &locale, const InsertList &inserts)
    : text_(text), inserts_(inserts), locale_(locale) {}

void InsertString::setText(const Str &text, const QvLocale &locale) {
    text_ = text;
    locale_ = locale;
}

int InsertString::FindInsertFormatString(const Str &text, int n) {
    const char *p = text.ptr();
    const int length = text.numBytes();
    int count = 0;
    int at = -1;
    int next = 0;
    // Each '%' either carries a written position p, which sets count to p, or takes count+1. In
    // "%2$s %1$s", for n = 1 the first '%' sets count to 2, so the search goes on and returns 5,
    // the index of the second '%'.
    while (count != n && next < length) {
        const void *found = std::memchr(p + next, '%', static_cast<std::size_t>(length - next));
        if (found == nullptr)
            break;
        at = static_cast<int>(static_cast<const char *>(found) - p);
        const int position = Insert::Position(text, at);
        count = position > 0 ? position : count + 1;
        next = at + 1;
    }
    // When no '%' brings count to n, the text's length is returned, which callers read as "no such
    // format".
    return count == n && at >= 0 ? at : length;
}

void InsertString::buildInsertList(va_list &args, const QvLocale *locale) {
    const int length = text_.numBytes();
    for (int n = 1; n <= InsertList::MAX_INSERTS; ++n) {
        const int at = FindInsertFormatString(text_, n);
        // Reading stops at the first insert number that no format carries.
        if (at >= length)
            break;
        Insert insert;
        // An insert that cannot be read still takes its slot as INS_UNKNOWN_INS, so later insert
        // numbers keep their places in the list.
        if (insert.set(text_, at, args, locale))
            inserts_.addInsert(insert);
        else
            inserts_.addInsert(INS_UNKNOWN_INS);
        // A '%' in the last byte ends the search, since no further format can follow it.
        if (at == length - 1)
            break;
    }
}

Str InsertString::format(const QvLocale *locale) const {
    Trace trc(TAG, "InsertString::format", 4);
    const QvLocale &chosen = locale ? *locale : locale_;
    const char *p = text_.ptr();
    const int length = text_.numBytes();
    Str out;
    int counter = 1;
    int i = 0;
    while (i < length) {
        const void *found = std::memchr(p + i, '%', static_cast<std::size_t>(length - i));
        const int at = found ? static_cast<int>(static_cast<const char *>(found) - p) : length;
        if (at > i)
            out.appendCharArray(p + i, at - i);
        if (at >= length)
            break;
        const int position = Insert::Position(text_, at);
        // An unpositioned format takes the insert numbered by how many formats came before it,
        // plus one, because counter counts every format. For example, the second '%' of "%s and
        // %s" takes insert 2.
        const Insert *insert = inserts_.getNthInsert(position > 0 ? position : counter);
        if (insert)
            out += insert->format(&chosen);
        else
            out += MISSING_INSERT_STRING;
        ++counter;
        const int skip = Insert::LengthFormatChars(text_, at);
        // When no format length is reported, the scan steps one byte past the '%', so the loop
        // always advances.
        i = at + (skip > 0 ? skip : 1);
    }
    return out;
}

// Both parameters are ignored.
Str buildCatalogPathName(const Str & /*catalogue*/, const QvLocale & /*locale*/) { return Str(); }

} // namespace qv
