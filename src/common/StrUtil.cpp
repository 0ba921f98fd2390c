/*
 * Splits qualified names, converts values to and from the archive form, and quotes arguments and
 * command lines, building each new text in a separate Str before it replaces the one handed in.
 * FormatArchiveValue doubles backslashes and escapes '#', then asks EnquoteIfNecessary for quotes;
 * DeformatArchiveValue resolves those two escapes again and leaves quotes in place. insertDashArg
 * tokenizes its arguments and passes the groups it writes through EnquoteIfNecessary as arguments.
 * Special characters are compared through localSymbol, and texts rebuilt symbol by symbol go
 * through SymbolRun so multibyte characters keep their bytes.
 */
#include "common/StrUtil.h"

#include "common/SimpleList.h"
#include "common/SymbolRun.h"

namespace qv {

// Plain byte strings: only their bytes are read, so they are safe to share between threads.
const Str qvParseList(" '\"=\n\t\f\r\x1a");
const Str whyQuoteList(" '\"\n\t\f\r;()><|&`\x1a");

namespace {

// 1 when a symbol of TEXT is one of the characters of LIST.
bool holdsAnyOf(const Str &text, const Str &list) {
    // Only the first 32 bytes of LIST are compared, each read through localSymbol; the two lists
    // here have 9 and 16.
    unsigned short symbols[32];
    int count = 0;
    for (const char *p = list.ptr(); *p != 0 && count < 32; ++p)
        symbols[count++] = localSymbol(*p);
    const int n = text.numSyms();
    for (int i = 0; i < n; ++i) {
        const unsigned short c = text[i];
        for (int k = 0; k < count; ++k)
            if (c == symbols[k])
                return true;
    }
    return false;
}

// FormatArchiveValue doubles every backslash before asking for quotes, so any backslash in the
// original value lands here: a\b becomes a\\b and is then quoted as "a\\b".
bool holdsTwoBackslashesInARow(const Str &text) {
    const unsigned short backslash = localSymbol('\\');
    const int n = text.numSyms();
    for (int i = 1; i < n; ++i)
        if (text[i] == backslash && text[i - 1] == backslash)
            return true;
    return false;
}

// Every double quote escaped and the whole in double quotes.
unsigned char quoteWithDoubleQuotes(Str &text) {
    Str quoted;
    if (!text.findAndReplace(quoted, Str("\""), Str("\\\"")) ||
        !quoted.addSyms(Str::AT_BOTH_ENDS, localSymbol('"'), 1))
        return 0;
    text = quoted;
    return 1;
}

} // namespace

unsigned char StrUtil::GetInstanceName(const Str &qualified, Str &instance) {
    Str afterSlash;
    if (!qualified.suffix(afterSlash, localSymbol('/')))
        afterSlash = qualified;
    const unsigned short colon = localSymbol(':');
    if (afterSlash.reverseSearch(colon) < 0) {
        instance = afterSlash;
        return 1;
    }
    afterSlash.suffix(instance, colon);
    return 1;
}

unsigned char StrUtil::GetServerName(const Str &qualified, Str &server) {
    server = "";
    const int colon = qualified.reverseSearch(localSymbol(':'));
    // A ':' before the last '/' belongs to no server part: srv:x/y gives an empty server, while
    // a/b:c gives a/b. A ':' at the very start also leaves it empty.
    if (colon < 0 || qualified.reverseSearch(localSymbol('/')) > colon)
        return 1;
    if (colon > 0)
        qualified.subString(server, 0, colon);
    return 1;
}

unsigned char StrUtil::FormatArchiveValue(Str &value) {
    Str escapesDoubled, poundsEscaped;
    // Backslashes are doubled before '#' is escaped, so the backslash added for '#' is not doubled
    // too: a#b becomes a\#b, not a\\#b.
    if (!value.findAndReplace(escapesDoubled, Str("\\"), Str("\\\\")) ||
        !escapesDoubled.findAndReplace(poundsEscaped, Str("#"), Str("\\#")))
        return 0;
    // ESCAPE_QUOTES_ONLY because the backslashes are already doubled; doubling them again would
    // make each one four.
    if (!EnquoteIfNecessary(poundsEscaped, ESCAPE_QUOTES_ONLY, PURPOSE_ARCHIVE_VALUE))
        return 0;
    value = poundsEscaped;
    return 1;
}

// Reading starts at pos itself. Outside quotes a delimiter ends the value even after a backslash.
// With a blank delimiter, a\#b c gives a#b with pos 4.
unsigned char StrUtil::DeformatArchiveValue(const Str &source, int &pos, Str &out,
                                            unsigned short delimiter) {
    const unsigned short single = localSymbol('\''), dbl = localSymbol('"');
    const unsigned short backslash = localSymbol('\\'), pound = localSymbol('#');
    out = "";
    const int n = source.numSyms();
    if (pos < 0)
        pos = 0;
    SymbolRun run(source, out);
    unsigned short previous = 0;
    unsigned short open = 0;
    for (; pos < n; ++pos) {
        const unsigned short c = source[pos];
        if (c == delimiter && open == 0) {
            run.flush();
            return 1;
        }
        // Either quote opens a quoted stretch, but only the same quote without a backslash before
        // it closes it; backslash escapes are resolved inside quotes as well.
        if (c == single || c == dbl) {
            if (open == 0)
                open = c;
            else if (c == open && previous != backslash)
                open = 0;
        } else if ((c == backslash || c == pound) && previous == backslash) {
            // The escaping backslash goes; the escaped symbol takes its place, and does not
            // escape again.
            if (!run.untake())
                return 0;
            run.take(pos);
            previous = 0;
            continue;
        }
        run.take(pos);
        previous = c;
    }
    run.flush();
    return 0;
}

unsigned char StrUtil::EnquoteIfNecessary(Str &text, EscapeBool escape, FormatPurpose purpose) {
    switch (purpose) {
    case PURPOSE_ARCHIVE:
    case PURPOSE_ARCHIVE_VALUE: {
        const int n = text.numSyms();
        if (n > 0 && text[0] == localSymbol('{') && text[n - 1] == localSymbol('}'))
            return 1;
        // Quotes are needed only for a character of qvParseList or a pair of backslashes.
        if (!holdsAnyOf(text, qvParseList) && !holdsTwoBackslashesInARow(text))
            return 1;
        if (escape == ESCAPE_BACKSLASHES)
            return text.enquote('"');
        return quoteWithDoubleQuotes(text);
    }
    case PURPOSE_ARGUMENT: {
        // The work is done on a copy, so text is untouched on failure. Doubled backslashes are
        // kept even when no quotes follow: C:\dir gives C:\\dir unquoted.
        Str work(text);
        if (escape == ESCAPE_BACKSLASHES) {
            Str doubled;
            if (!text.findAndReplace(doubled, Str("\\"), Str("\\\\")))
                return 0;
            work = doubled;
        }
        if (holdsAnyOf(work, whyQuoteList) && !quoteWithDoubleQuotes(work))
            return 0;
        text = work;
        return 1;
    }
    case PURPOSE_COMMAND_LINE:
        // The result of FormatShellReadyCommand is not checked; a text without a character of
        // whyQuoteList stays as it is.
        if (holdsAnyOf(text, whyQuoteList))
            FormatShellReadyCommand(text);
        return 1;
    }
    return 1;
}

unsigned char StrUtil::FormatShellReadyCommand(Str &command) {
    const unsigned short dbl = localSymbol('"'), backslash = localSymbol('\\');
    Str result("\"");
    {
        // The run lives in this block so that its destructor appends the last run before the
        // closing double quote is added below; otherwise that quote would land ahead of the last
        // symbols.
        SymbolRun run(command, result);
        bool open = false;
        unsigned short previous = 0;
        const int n = command.numSyms();
        for (int i = 0; i < n; ++i) {
            const unsigned short c = command[i];
            if (c != dbl) {
                run.take(i);
                previous = c;
                continue;
            }
            run.flush();
            if (open && previous == backslash) {
                // The backslash before it is already written: backslash-quote becomes three
                // backslashes and a quote.
                result += "\\\\\"";
            } else {
                result += "\\\"";
                // open records whether a quoted stretch of the original is running: x "a\"b"
                // becomes "x \"a\\\"b\"".
                open = !open;
            }
            previous = c;
        }
    }
    result += "\"";
    command = result;
    return 1;
}

// With dash -X, DASH_GROUPS and DASH_JOINED, args -a 1 -b give the groups "-a 1" and -b and the
// text -X"-a 1" -X-b. DASH_EACH_WORD gives -X-a -X1 -X-b with a trailing blank and no quoting.
// Only DASH_SEPARATED puts a blank after dash.
unsigned char StrUtil::insertDashArg(Str &args, Str dash, DashArgType type, DashArgBlanks blanks) {
    SimpleList<Str> words;
    if (!args.tokenize(words))
        return 0;
    const unsigned short minus = localSymbol('-');
    const unsigned short single = localSymbol('\''), dbl = localSymbol('"');
    Str result;

    auto writeGroup = [&](Str &group, bool quotedOption, bool last) {
        if (group.isEmpty())
            return;
        result += dash;
        if (blanks == DASH_SEPARATED)
            result += " ";
        if (!quotedOption)
            EnquoteIfNecessary(group, ESCAPE_BACKSLASHES, PURPOSE_ARGUMENT);
        result += group;
        if (!last)
            result += " ";
    };

    if (type == DASH_GROUPS || type == DASH_GROUPS_QUOTED) {
        Str group;
        bool quotedOption = false;
        while (const Str *word = words.getNext()) {
            const bool option = word->numSyms() > 0 && (*word)[0] == minus;
            const bool quoted = type == DASH_GROUPS_QUOTED && word->numSyms() > 1 &&
                                ((*word)[0] == single || (*word)[0] == dbl) && (*word)[1] == minus;
            // A word starting with '-' (for DASH_GROUPS_QUOTED, also a quote followed by '-')
            // writes the previous group and starts a new one; any other word joins the current
            // group after a blank.
            if (option || quoted) {
                writeGroup(group, quotedOption, false);
                group = *word;
                quotedOption = quoted;
            } else {
                group += " ";
                group += *word;
            }
        }
        writeGroup(group, quotedOption, true);
    } else {
        while (const Str *word = words.getNext()) {
            result += dash;
            if (blanks == DASH_SEPARATED)
                result += " ";
            result += *word;
            result += " ";
        }
    }
    if (result.isEmpty())
        return 0;
    args = result;
    return 1;
}

} // namespace qv
