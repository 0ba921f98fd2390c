#pragma once

// The parts of the DPA module's table, each in its own file. To add types to the module, write
// them in a part (a new file for a new family of types) and call the part from buildDpaModule
// in DpaModule.cpp. Internal to the runtime.

#include "platform/asn1/Module.h"

namespace qv::asn1 {

// Attributes, names, object identification, selection, checkpoints, locales and error texts:
// the types that the operations share (DpaSharedTypes.cpp).
void defineDpaSharedTypes(ModuleBuilder &builder);

} // namespace qv::asn1
