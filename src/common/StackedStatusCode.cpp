/*
 * Implements StackedStatusCode::push: once the code is an error it only collects later codes'
 * messages; before that it takes each pushed code through StatusCode's precedence assignment.
 */
#include "common/StackedStatusCode.h"

#include "common/Trace.h"

namespace qv {

void StackedStatusCode::push(const StatusCode &code) {
    Trace trc("XSCO", "StackedStatusCode::push(StatusCode&)", 4);
    if (isError()) {
        setAlternateMsg(code, 1);
        return;
    }
    // A copy, since CODE may be this code.
    const StatusCode pushed(code);
    StatusCode::operator=(pushed);
    setIsLogged(1);
    const std::vector<Message> *theirs = pushed.getAlternateMsgList();
    if (theirs == nullptr || theirs->empty())
        setAlternateMsg(pushed, 1);
}

} // namespace qv
