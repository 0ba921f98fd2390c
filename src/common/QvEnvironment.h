#pragma once
// QvEnvironment: the class through which the system reaches the operating system: host, user
// and process services, files and directories, environment values and path lists, and the
// time formats of the environment. Nearly all operations are static; the class holds no
// per-object state. Failures of the operating system are returned as DPA_E_QVE_SYS_ERR with
// the catalogue message of the failure as its alternate message.

#include "common/StatusCode.h"
#include "common/Str.h"

namespace qv {

class QvEnvironment {
  public:
    explicit QvEnvironment(StatusCode &status);
    ~QvEnvironment() = default;

    // ---- Host, user and process services -------------------------------------------------



    // ---- Files and directories ------------------------------------------------------------



    // ---- Environment values and path lists -------------------------------------------------



    // ---- Time formats of the environment ----------------------------------------------------



  private:
};

} // namespace qv
