#pragma once
// The failure form of the operating-system services: DPA_E_QVE_SYS_ERR carrying one
// catalogue message (with its inserts) at the tail of its alternate messages, and the text of
// a C library error number. Shared by the environment, process and file classes.
//
// Thread-safety: plain functions.

#include "common/Message.h"
#include "common/StatusCode.h"

#include <cstring>
#include <string>
#include <vector>

namespace qv {

inline StatusCode systemError(unsigned long number, std::vector<std::string> inserts = {}) {
    StatusCode code(DPA_E_QVE_SYS_ERR);
    code.setAlternateMsg(Message(number, std::move(inserts)), 1);
    return code;
}

// The C library's text of an error number.
inline std::string errnoText(int err) {
    char buffer[256];
    // The GNU form returns the text, in the buffer or in static storage.
    return strerror_r(err, buffer, sizeof(buffer));
}

} // namespace qv
