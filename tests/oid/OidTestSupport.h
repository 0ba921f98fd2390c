#pragma once
// Small tools for the tests of the OID dictionary: the unknown OID to compare with, and the
// dotted texts of a list of OIDs.

#include "common/SimpleList.h"
#include "oid/Oid.h"

#include <string>
#include <vector>

namespace qv::test {

// The handle that lookups give for an OID the dictionary does not hold.
inline const Oid UNKNOWN(&INVALID_OIDDATA);

// The dotted texts of OIDS, in their order.
inline std::vector<std::string> dotted(SimpleList<Oid> &oids) {
    std::vector<std::string> out;
    SimpleListIterator it(oids);
    while (void *item = it.next())
        out.emplace_back(static_cast<Oid *>(item)->getDottedText().ptr());
    return out;
}

} // namespace qv::test
