#pragma once
// Reading the catalogue message that a failure of the operating-system services carries at the
// tail of its alternate messages (common/SystemError.h).

#include "common/Message.h"
#include "common/StatusCode.h"

#include <string>
#include <vector>

namespace qv::test {

// The number and inserts of the last alternate message of a status code.
struct Failure {
    unsigned long number;
    std::vector<std::string> inserts;
};

// {0, {}} when STATUS has no alternate message.
inline Failure failureOf(const StatusCode &status) {
    const std::vector<Message> *messages = status.getAlternateMsgList();
    if (!messages || messages->empty())
        return {0, {}};
    return {messages->back().getNumber(), messages->back().getInserts()};
}

// The number of the last alternate message; 0 when there is none.
inline unsigned long messageOf(const StatusCode &status) { return failureOf(status).number; }

// The first insert of the last alternate message; empty when there is none.
inline std::string insertOf(const StatusCode &status) {
    const std::vector<std::string> inserts = failureOf(status).inserts;
    return inserts.empty() ? std::string() : inserts.front();
}

} // namespace qv::test
