#pragma once

// The contents octets of REAL values. Internal to the runtime.

#include <cstddef>
#include <string>

namespace qv::asn1::detail {

// Appends the contents octets of `value` in the canonical form: none for plus zero, a special
// octet for minus zero, the infinities and NaN, otherwise binary base 2 with an odd mantissa,
// scale factor 0 and the shortest exponent.
void encodeRealContents(double value, std::string &out);

// Reads the contents octets of a REAL in any form: binary with base 2, 8 or 16, a scale factor
// and a one-, two-, three-octet or long-form exponent; decimal in the forms NR1, NR2 and NR3;
// the special values. Values too small for a double become zero; a value too large for a
// double is refused. Returns false with the reason in `why`.
bool decodeRealContents(const unsigned char *contents, std::size_t length, double &value,
                        std::string &why);

} // namespace qv::asn1::detail
