#pragma once

#include "platform/asn1/DpaPdus.h"
#include "platform/asn1/Module.h"

#include <optional>
#include <string>

namespace qv::asn1 {

// The DPA module: the control table of every ASN.1 type that servers and clients exchange,
// with the PDU numbers of DpaPdus.h. Built on first use (thread-safe) and immutable after.
// A PDU whose layout is not in the table yet is present by name and number but undefined:
// encoding or decoding it fails with Result::UndefinedType.
const Module &dpaModule();

// Builds a fresh copy of the DPA module; on a fault in the table returns nothing and says why.
std::optional<Module> buildDpaModule(std::string &error);

} // namespace qv::asn1
