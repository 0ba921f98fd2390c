#pragma once
// The user's language as the environment gives it: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty, in that order (the order in which the C library itself looks for
// the language of messages).
//
// Thread-safety: reads the process environment; callers that change the environment
// serialise with their own lock.

#include <string>

namespace qv::platform {

// The locale name of the user's language; empty when none of the variables gives one.
std::string userLocaleName();

} // namespace qv::platform
