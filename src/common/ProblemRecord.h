#pragma once
// One problem of a DPA status code: the problem of the error kind's problem enumeration
// (kind 0, a problem number) or a problem named by an object identifier (kind 1).
//
// Only the problem itself is held here so far; the object identification, the attribute and the
// related OID of a problem, and the OID of a kind-1 problem, come with the problem-record
// operations of status codes.
//
// Ownership: a plain value; copies are independent.
// Thread-safety: none of its own; it belongs to the status code that holds it.

namespace qv {

// The problem number within a DPA error kind (the constants are in common/StatusCode.h).
using sc_dpa_prob_t = int;

class ProblemRecord {
  public:
    enum ProblemKind : int { PROBLEM_NUMBER = 0, PROBLEM_OID = 1 };

    ProblemRecord() = default;
    explicit ProblemRecord(sc_dpa_prob_t number) : problemNumber(number) {}

    // Same kind and, for a problem number, the same number.
    bool operator==(const ProblemRecord &other) const {
        if (problemKind != other.problemKind)
            return false;
        return problemKind != PROBLEM_NUMBER || problemNumber == other.problemNumber;
    }

    int problemKind = PROBLEM_NUMBER;
    sc_dpa_prob_t problemNumber = 0;
};

} // namespace qv
