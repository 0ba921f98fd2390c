#pragma once
// A status code that collects the results of several steps.
//
// The first error stays the code; the messages of the codes pushed after it follow as its
// alternate messages, in push order, so that the alternate messages alone spell out every
// pushed error. An error pushed over a warning replaces the warning (the warning's message is
// not kept); a success pushed over a warning empties the code; nothing pushed after an error
// removes it.
//
// Ownership and thread-safety: those of StatusCode (one thread at a time).

#include "common/StatusCode.h"

namespace qv {

class StackedStatusCode : public StatusCode {
  public:
    // Success.
    StackedStatusCode() = default;

    // Over an error: CODE's messages (its alternate messages, or its own) are added at the tail.
    // Otherwise CODE is assigned by the precedence of StatusCode::operator=, the result is
    // marked logged and, when CODE brings no alternate messages of its own, CODE's message is
    // added (which clears the mark again).
    void push(const StatusCode &code);

    // A copy of the collected code.
    StatusCode getStatusCode() const { return StatusCode(*this); }
};

} // namespace qv
