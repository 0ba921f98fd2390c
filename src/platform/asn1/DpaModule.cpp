#include "platform/asn1/DpaModule.h"

#include "platform/asn1/DpaModuleTables.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qv::asn1 {

std::optional<Module> buildDpaModule(std::string &error) {
    std::vector<std::string> names;
#define QV_DPA_PDU_NAME(number, name) names.emplace_back(#name);
    QV_DPA_PDUS(QV_DPA_PDU_NAME)
#undef QV_DPA_PDU_NAME
    ModuleBuilder builder(std::move(names));
    defineDpaSharedTypes(builder);
    return builder.build(error);
}

const Module &dpaModule() {
    static const Module module = [] {
        std::string error;
        std::optional<Module> built = buildDpaModule(error);
        if (!built) {
            // The table is data compiled into the program; a fault in it is a build defect
            // that the unit tests catch, never something that outside input can cause.
            std::fprintf(stderr, "DPA module table is inconsistent:\n%s", error.c_str());
            std::abort();
        }
        return std::move(*built);
    }();
    return module;
}

} // namespace qv::asn1
