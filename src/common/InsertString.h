#pragma once
// A message text with its insert formats, the inserts read for them and the language of the
// text.
//
// The inserts of a message are given in the order of their insert numbers, %1 first, whatever
// the order in which the formats stand in the text, so that a translation can place the same
// inserts elsewhere and still take the same arguments. A format with a position is insert number
// p; a format without one is the number after the previous format's. An insert number that
// stands in several formats is read once, from the first of them, and shown at each. Reading
// stops at the first number that no format carries, and after nine inserts.
//
// format() replaces every insert format of the text by its rendered insert: an insert that could
// not be read shows "zzz", a format without an insert "xxx".
//
// Ownership: the insert string owns its text, its inserts and its locale; copies are
// independent. Thread-safety: one thread at a time.

#include "common/Insert.h"
#include "common/QvLocale.h"
#include "common/Str.h"

#include <cstdarg>

namespace qv {

class InsertString {
  public:
    // TEXT in LOCALE (PROCESS_DEFAULT_LOCALE when null), the inserts read from the arguments
    // that follow.
    InsertString(const Str &text, const QvLocale *locale, ...);
    // The same with the inserts read from ARGS (a local va_list of the caller), which is left
    // after the last argument taken.
    InsertString(const Str &text, const QvLocale &locale, va_list &args);
    // TEXT, LOCALE and a copy of INSERTS; nothing is read.
    InsertString(const Str &text, const QvLocale &locale, const InsertList &inserts);
    InsertString(const InsertString &other) = default;
    InsertString &operator=(const InsertString &other) = default;
    ~InsertString() = default;

    // The text with every insert format replaced, rendered in LOCALE or, when null, in the
    // insert string's own locale.
    Str format(const QvLocale *locale) const;

    // The index of the '%' that begins the format of insert number N; the text's length when
    // there is none.
    static int FindInsertFormatString(const Str &text, int n);

    const Str &getText() const { return text_; }
    const QvLocale &getLocale() const { return locale_; }
    // Replaces the text and its language; the inserts stay and are rendered in the new locale.
    void setText(const Str &text, const QvLocale &locale);
    const InsertList &getInserts() const { return inserts_; }
    int getNumInserts() const { return inserts_.getCount(); }
    const Insert *getNthInsert(int n) const { return inserts_.getNthInsert(n); }

  protected:
    // Reads one insert for each insert number of the text from ARGS.
    void buildInsertList(va_list &args, const QvLocale *locale);

  private:
    Str text_;
    InsertList inserts_;
    QvLocale locale_;
};

// Always empty: message texts are found through the message libraries.
Str buildCatalogPathName(const Str &catalogue, const QvLocale &locale);

} // namespace qv
