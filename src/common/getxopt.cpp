/*
 * Walks the text one symbol at a time, gathering ordinary characters into token through a
 * SymbolRun bound to it; the run is flushed before token is read or cleared. equalsSeen and
 * valueSeen decide whether an '=' ends the key.
 */
#include "common/getxopt.h"

#include "common/CTrace.h"
#include "common/SymbolRun.h"

namespace qv {

int getxopt(const Str &text, Str &key, SimpleStorage<Str> &values) {
    CTrace trace("TCXO", "getxopt");
    const unsigned short blank = localSymbol(' '), equals = localSymbol('=');
    const unsigned short single = localSymbol('\''), dbl = localSymbol('"');
    const unsigned short open = localSymbol('{'), close = localSymbol('}');

    Str token;
    bool equalsSeen = false;
    bool valueSeen = false;
    const int n = text.numSyms();

    // Adds the token (flushed from the run first) to the values and starts a new one.
    auto addValue = [&](SymbolRun &run) {
        run.flush();
        values.add(token);
        valueSeen = true;
        token = "";
    };

    SymbolRun run(text, token);
    for (int i = 0; i < n; ++i) {
        const unsigned short c = text[i];
        if (c == blank) {
            run.flush();
            if (equalsSeen && !token.isEmpty())
                addValue(run);
        } else if (c == single || c == dbl) {
            int end = i + 1;
            while (end < n && text[end] != c)
                ++end;
            run.take(i + 1, end);
            addValue(run);
            // Setting i to the closing quote lets ++i step past it; for an unterminated quote end
            // is n and the loop ends.
            i = end;
        } else if (c == open) {
            int end = i + 1;
            while (end < n && text[end] != close)
                ++end;
            // For 'a{x' end reaches n, so the value is '{x' with no closing brace.
            run.take(i, end < n ? end + 1 : n);
            addValue(run);
            i = end;
        } else if (c == equals && !valueSeen && !equalsSeen) {
            run.flush();
            key = token;
            // valueSeen is still false here, so this drops only what the caller's list held.
            values.clean();
            equalsSeen = true;
            valueSeen = false;
            token = "";
        } else {
            run.take(i);
        }
    }
    run.flush();
    // Unlike a quoted value, a trailing plain token is added only when non-empty.
    if (!token.isEmpty())
        values.add(token);
    return 0;
}

} // namespace qv
