#pragma once
// Names the object and the user that the calling thread works for in its log records.
//
// A `RegisterLogging` lives on the stack of one operation on an object: while it exists, every
// record that the thread writes through the logger names the user and the object
// ("user->object" in the record's added text, QvLog). The request operations open one for the
// length of each operation.
//
// The object name is the name of the object the operation works on: the distinguished name of a
// printer or queue, the job identifier of a job, and empty for objects of other classes. The
// user is the identity that the transport established for the request, never a user name taken
// from the request's own attributes; a "user@host" identity is shown as its user part.
//
// Thread-safety: registration belongs to the calling thread, so the object must end on the
// thread that created it.

#include "common/Str.h"

namespace qv {

class RegisterLogging {
  public:
    RegisterLogging(const Str &objectName, const Str &callerIdentity);
    ~RegisterLogging();
    RegisterLogging(const RegisterLogging &) = delete;
    RegisterLogging &operator=(const RegisterLogging &) = delete;

    // The part of IDENTITY before its first '@' when that part is not empty, else IDENTITY.
    static Str userNameForLogging(const Str &identity);

  private:
    unsigned long thread_;
};

} // namespace qv
