// Splitting and tokenizing of Str. Parts are copied out of the text as runs of whole
// symbols, so multibyte text is cut between characters and keeps its bytes.

#include "common/SimpleList.h"
#include "common/Str.h"
#include "common/SymbolRun.h"

namespace qv {

namespace {

// A symbol counts as a delimiter when it appears in DELIMS before the terminating 0, so symbol 0
// itself never matches.
bool isDelimiter(const unsigned short *delims, unsigned short c) {
    for (const unsigned short *d = delims; *d != 0; ++d)
        if (*d == c)
            return true;
    return false;
}

// The symbols START to END - 1 of TEXT (empty when there are none).
Str symbols(const Str &text, int start, int end) {
    Str out;
    if (end > start)
        text.subString(out, start, end - start);
    return out;
}

// Copies the parts in LIST into the caller's array.
int copyOut(SimpleList<Str> &list, Str *const array) {
    // ARRAY must have room for every part in LIST, since copied has no bound here; a null array
    // copies nothing and gives 0 even when parts were found.
    if (array == nullptr)
        return 0;
    int copied = 0;
    SimpleListIterator it(list);
    while (const auto *s = static_cast<const Str *>(it.next()))
        array[copied++] = *s;
    return copied;
}

} // namespace

// Splits at white space outside quotes. A single or double quote opens a stretch that only the
// same quote, not preceded by a backslash, closes, and the quotes stay in the token: a 'b c' d
// gives a, 'b c' and d. An unclosed quote runs to the end as one token.
unsigned char Str::tokenize(SimpleList<Str> &tokens) const {
    const unsigned short single = localSymbol('\''), dbl = localSymbol('"');
    const unsigned short backslash = localSymbol('\\');
    const int n = numSyms();
    unsigned char result = 1;
    int start = -1;
    unsigned short open = 0;
    unsigned short previous = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned short c = (*this)[i];
        if (open != 0) {
            if (c == open && previous != backslash)
                open = 0;
        } else if (c == single || c == dbl) {
            open = c;
        } else if (IsWhiteSpace(c)) {
            if (start >= 0 && tokens.insert(symbols(*this, start, i)) != 0)
                result = 0;
            start = -1;
            previous = c;
            continue;
        }
        if (start < 0)
            start = i;
        previous = c;
    }
    if (start >= 0 && tokens.insert(symbols(*this, start, n)) != 0)
        result = 0;
    tokens.reset();
    return result;
}

// A max of -1 means no limit. Any other max below 1, or an empty delimiter list with a limit,
// gives 0. Runs of delimiters give no empty parts: "a,,b,c" split at "," gives a, b and c; with
// max 2 it gives a and b, and the rest is not read.
int Str::extract(const unsigned short *delims, SimpleList<Str> &tokens, int max) const {
    if (delims == nullptr || (max != -1 && (max < 1 || delims[0] == 0)))
        return 0;
    const int n = numSyms();
    int count = 0;
    int start = -1;
    for (int i = 0; i < n; ++i) {
        if (!isDelimiter(delims, (*this)[i])) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start < 0)
            continue;
        tokens.insert(symbols(*this, start, i));
        start = -1;
        if (++count == max) {
            tokens.reset();
            return count;
        }
    }
    if (start >= 0) {
        tokens.insert(symbols(*this, start, n));
        ++count;
    }
    tokens.reset();
    return count;
}

int Str::extract(const unsigned short *delims, int max, Str *const tokens) const {
    SimpleList<Str> list;
    extract(delims, list, max);
    return copyOut(list, tokens);
}

// Unlike extract, every delimiter ends a field, so empty fields are kept: "a,,b," gives a, an
// empty field, b and another empty one (4). Once max fields are taken, the rest of the text is
// dropped.
int Str::split(unsigned short delim, SimpleList<Str> &fields, int max) const {
    if (max != -1 && max <= 0)
        return 0;
    const int n = numSyms();
    int count = 0;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if ((*this)[i] != delim)
            continue;
        fields.insert(symbols(*this, start, i));
        start = i + 1;
        if (++count == max) {
            fields.reset();
            return count;
        }
    }
    // A non-empty text always has a last field: the text after its last delimiter, or an empty
    // field when the text ends with one. "," gives two empty fields; an empty text gives none.
    if (start < n || (n > 0 && (*this)[n - 1] == delim)) {
        fields.insert(symbols(*this, start, n));
        ++count;
    }
    fields.reset();
    return count;
}

int Str::split(unsigned short delim, int max, Str *const fields) const {
    SimpleList<Str> list;
    split(delim, list, max);
    return copyOut(list, fields);
}

// Takes the first run of non-delimiters as TOKEN. When a delimiter follows it, the text keeps what
// starts at that delimiter and the result is 2. When the run reaches the end, the text is emptied
// and the result is 1; a text of delimiters only is emptied with result 0.
int Str::extractAndRetain(const unsigned short *delims, Str &token) {
    token = "";
    if (delims == nullptr || delims[0] == 0 || numBytes() == 0)
        return 0;
    const int n = numSyms();
    int start = -1;
    for (int i = 0; i < n; ++i) {
        if (!isDelimiter(delims, (*this)[i])) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            token = symbols(*this, start, i);
            retainFrom(i);
            return 2;
        }
    }
    if (start >= 0)
        token = symbols(*this, start, n);
    *this = "";
    return start >= 0 ? 1 : 0;
}

// Appends to OUT, which is not cleared, the symbols after POS up to the next DELIM that no
// backslash precedes. On such a delimiter pos is left on it and the result is 1; otherwise pos
// ends at the symbol count with result 0. With delim '|', src |a\|b| and pos 0 give a|b with pos
// 5.
unsigned char Str::AppendDelimitedStr(const Str &src, int &pos, unsigned short delim, Str &out,
                                      unsigned char keep) {
    const unsigned short backslash = localSymbol('\\');
    const int n = src.numSyms();
    if (pos < 0 || pos >= n) {
        pos = n;
        return 0;
    }
    SymbolRun run(src, out);
    unsigned short previous = 0;
    for (++pos; pos < n; ++pos) {
        const unsigned short c = src[pos];
        if (c == delim && previous != backslash) {
            run.flush();
            return 1;
        }
        if (previous == backslash && (c == delim || (c == backslash && !keep))) {
            // The pair is one escaped symbol: the backslash taken before goes again.
            if (!run.untake())
                return 0;
            run.take(pos);
            // Clearing previous keeps the symbol just resolved from escaping the one after it;
            // with keep set, a backslash pair leaves previous a backslash.
            previous = 0;
            continue;
        }
        run.take(pos);
        previous = c;
    }
    run.flush();
    return 0;
}

} // namespace qv
