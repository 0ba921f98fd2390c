/*
 * Returns the first non-empty value of LC_ALL, LC_MESSAGES and LANG.
 */
#include "platform/locale/UserLocale.h"

#include <cstdlib>

namespace qv::platform {

std::string userLocaleName() {
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

} // namespace qv::platform
