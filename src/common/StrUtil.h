#pragma once
// StrUtil: static helpers on Str for three jobs: splitting qualified object names
// ("server:instance") into their parts; writing and reading attribute values in the archive
// form that values take in saved text; and quoting arguments and command lines that the
// system shows, stores or writes into option files.
//
// Quoting here produces text; nothing in this system hands quoted text to a command shell.
// Commands are started from an argument vector.
//
// No state: the functions may be called from any thread on strings that the thread owns.
// Boolean results are 1 for success and 0 for failure; on failure the text handed in is left
// as it was (DeformatArchiveValue leaves in out what it had read).

#include "common/Str.h"

namespace qv {

// The characters that make a value of the archive form need quotes: blank, single quote,
// double quote, '=', line feed, tab, form feed, carriage return and 0x1A.
extern const Str qvParseList;
// The characters that make an argument or a command line need quotes: blank, single quote,
// double quote, line feed, tab, form feed, carriage return, ';', '(', ')', '>', '<', '|', '&',
// the grave accent and 0x1A.
extern const Str whyQuoteList;

class StrUtil {
  public:
    enum EscapeBool : int {
        // Backslashes are escaped as well as double quotes.
        ESCAPE_BACKSLASHES = 0,
        // Only double quotes are escaped (the backslashes are already in their final form).
        ESCAPE_QUOTES_ONLY = 1,
    };
    enum FormatPurpose : int {
        // A value for the archive form (0 and 1 behave alike).
        PURPOSE_ARCHIVE = 0,
        PURPOSE_ARCHIVE_VALUE = 1,
        // One argument of a command line.
        PURPOSE_ARGUMENT = 2,
        // A whole command line, wrapped in one pair of double quotes.
        PURPOSE_COMMAND_LINE = 3,
    };
    enum DashArgType : int {
        // Words are grouped behind option words.
        DASH_GROUPS = 0,
        // Every word gets its own dash argument.
        DASH_EACH_WORD = 1,
        // As DASH_GROUPS, and a quoted word beginning with '-' is an option word too.
        DASH_GROUPS_QUOTED = 2,
    };
    enum DashArgBlanks : int {
        DASH_BLANKS_DEFAULT = 0, // as DASH_JOINED
        DASH_JOINED = 1,         // the dash argument and the value are written together
        DASH_SEPARATED = 2,      // a blank stands between them
    };

    // instance = the text after the last '/' of qualified (all of it when there is none or
    // nothing follows it), and of that the text after the last ':' (all of it without ':').
    static unsigned char GetInstanceName(const Str &qualified, Str &instance);
    // server = the text before the last ':' of qualified when that ':' comes after its last
    // '/'; otherwise empty.
    static unsigned char GetServerName(const Str &qualified, Str &server);

    // Archive form of a value: backslashes doubled, '#' escaped, then quoted when needed
    // (EnquoteIfNecessary with ESCAPE_QUOTES_ONLY and PURPOSE_ARCHIVE_VALUE).
    static unsigned char FormatArchiveValue(Str &value);
    // Reads one value of a saved text from symbol pos up to delimiter outside quotes (pos
    // stays on it): escaped backslashes and '#' are resolved; quotes, and the backslash of an
    // escaped quote, stay in out. 1 when a delimiter ended the value, 0 at the end of source.
    static unsigned char DeformatArchiveValue(const Str &source, int &pos, Str &out,
                                              unsigned short delimiter = ' ');

    // Quotes text in place when its purpose needs it; see the purposes above. A text that
    // needs nothing stays unchanged (result 1).
    static unsigned char EnquoteIfNecessary(Str &text, EscapeBool escape, FormatPurpose purpose);
    // Rewrites a command line so that it can be passed whole in one pair of double quotes:
    // 'prog "a b" c' becomes '"prog \"a b\" c"'.
    static unsigned char FormatShellReadyCommand(Str &command);
    // Puts the option text dash in front of the values in args (words as tokenize gives
    // them). 0, args unchanged, when there is nothing to write.
    static unsigned char insertDashArg(Str &args, Str dash, DashArgType type, DashArgBlanks blanks);
};

} // namespace qv
