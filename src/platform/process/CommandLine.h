#pragma once
// Splitting a command line into the words of an argument vector.
//
// Command lines that the system builds itself follow the quoting rules of the command lines
// of the system it was first written for, and the programs it starts expect their words back
// as those rules give them:
//   - blanks and tabs outside double quotes separate words; runs of them count as one;
//   - a double quote opens or closes a quoted passage and is not itself part of the word;
//     a passage may sit inside a word (ab"c d"e is the one word abc de), and "" is an empty
//     word of its own;
//   - 2n backslashes before a double quote give n backslashes and the quote opens or closes
//     a passage; 2n+1 backslashes before it give n backslashes and a literal quote;
//   - backslashes anywhere else are literal.
// Nothing else is special: ';', '|', '$', backquotes, '<', '>' and '&' are plain characters.
//
// Thread-safety: a pure function.

#include <string>
#include <string_view>
#include <vector>

namespace qv::process {

std::vector<std::string> splitCommandLine(std::string_view line);

} // namespace qv::process
