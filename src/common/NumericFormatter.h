#pragma once
// Numbers as text with the digit-group separators of the locale, and such text read back.
//
// The delimiters come from the C library's conventions for the current locale (localeconv),
// read when the formatter is made (or reset): the decimal point, the group separator, the
// grouping (the size of each digit group from the right; the last size repeats) and the
// positive and negative signs. Each delimiter is one whole character of the locale, which may
// take several bytes. In the default "C" locale there is no grouping, so numbers are written
// without separators, and the separator is ','.
//
// Writing puts the separator between the digit groups of the integer part and the locale's
// negative sign (and positive sign, when it has one) in front. Reading accepts a number written
// without separators, or with a separator between every two digit groups of the integer part
// exactly as the grouping places them (every three digits when the locale has no grouping, so
// "1,234" reads 1234 in the default locale); a separator anywhere else ("2,5", "1,0,0", "12,34")
// makes the text no number. A failed reading gives the value 0 and the server error of
// QvLog::set_server_error; so does an empty text.
//
// Ownership: a plain value; copies are independent.
// Thread-safety: a formatter belongs to its caller. Construction and reset read the C library's
// locale, which the process must not change meanwhile; a later change of the locale does not
// reach an existing formatter.

#include "common/Str.h"

#include <string>

namespace qv {

class StatusCode;
class QvLocale;

class NumericFormatter {
  public:
    // The delimiters of the current locale.
    NumericFormatter();
    // The same when SC holds success on entry; otherwise the defaults. LOCALE does not choose
    // the delimiters.
    NumericFormatter(StatusCode &sc, const QvLocale &locale);
    NumericFormatter(const NumericFormatter &other) = default;
    NumericFormatter &operator=(const NumericFormatter &other) = default;
    ~NumericFormatter() = default;

    // '.', ',', no grouping, no positive sign, '-'.
    void setDefaults();
    // Reads the delimiters of the current locale; a missing or empty one takes its default.
    void reset();

    // The decimal text of VALUE with group separators; SC success.
    Str format(StatusCode &sc, signed char value) const;
    Str format(StatusCode &sc, short value) const;
    Str format(StatusCode &sc, int value) const;
    Str format(StatusCode &sc, long value) const;
    Str format(StatusCode &sc, unsigned char value) const;
    Str format(StatusCode &sc, unsigned short value) const;
    Str format(StatusCode &sc, unsigned int value) const;
    // The general form with six significant digits (as Str::append(double)), with group
    // separators in its integer part; SC is not changed.
    Str format(StatusCode &sc, double value) const;

    // Reads TEXT (blanks around, one sign, digits). The narrower forms refuse a value outside
    // their type's range; unsigned int takes -2147483648 to 4294967295 and keeps the 32 bits of
    // a negative value.
    StatusCode get(const Str &text, long &value) const;
    StatusCode get(const Str &text, int &value) const;
    StatusCode get(const Str &text, signed char &value) const;
    StatusCode get(const Str &text, unsigned char &value) const;
    StatusCode get(const Str &text, short &value) const;
    StatusCode get(const Str &text, unsigned short &value) const;
    StatusCode get(const Str &text, unsigned int &value) const;
    // The string's floating reading in the locale's form, after the group separators.
    StatusCode get(const Str &text, float &value) const;
    StatusCode get(const Str &text, double &value) const;

  private:
    // Puts the separators and signs into TEXT, a number as the C library writes it.
    void insertNumericDelimiters(std::string &text) const;
    // Takes the separators out of TEXT; false when one stands where the grouping puts none.
    bool removeNumericDelimiters(std::string &text) const;
    // TEXT without separators, or false (the value 0 and the server error for the caller).
    bool plainNumber(const Str &text, Str &plain) const;

    std::string decimalPoint_;
    std::string groupSeparator_;
    std::string grouping_;
    std::string positiveSign_;
    std::string negativeSign_;
};

} // namespace qv
