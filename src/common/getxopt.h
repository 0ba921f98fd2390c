#pragma once
// getxopt: splits an option text of the form key=value list into its key and its values.
// 'name=a b "c d" {x y}' gives the key 'name' and the values 'a', 'b', 'c d' and '{x y}'.
//
// Blanks (the space character only) separate values after the first '='; before it they are
// dropped, so the words before '=' run together into the key. A quoted passage ('...' or
// "...") is one value without its quotes, also when empty; a passage from '{' to the first
// '}' is one value with its braces (braces do not nest). An unterminated quote or brace takes
// the rest of the text. The first '=' is the key's only when no value has been completed
// before it; any other '=' is an ordinary character.
//
// key is set only by that '='; values is emptied then, otherwise the values are added after
// what it held. Always returns 0. No state outside the call; callers own the arguments.

#include "common/SimpleStorage.h"
#include "common/Str.h"

namespace qv {

int getxopt(const Str &text, Str &key, SimpleStorage<Str> &values);

} // namespace qv
