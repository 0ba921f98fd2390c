// QvEnvironment: environment values and path lists.

#include "common/QvEnvironment.h"

#include "common/ConfiguredDirectories.h"
#include "common/SystemError.h"
#include "common/Trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace qv {

// While this stays null, configuredValue answers nothing and every lookup falls back to the
// process environment.
constinit ConfiguredDirectories *p_servenv = nullptr;

namespace {

constexpr const char *TAG = "PDBX";

// Message number passed to systemError, with the variable's name, whenever a variable is unset or
// cannot be set.
constexpr unsigned long MSG_ENVIRONMENT_VARIABLE = 159;

// The delimiters of printer and path lists.
constexpr char LIST_DELIMITERS[] = ": ";

// The value of a variable that the server's configuration answers, when it does.
std::optional<Str> configuredValue(const Str &name) {
    const ConfiguredDirectories *configured = p_servenv;
    if (!configured)
        return std::nullopt;
    // Only these five names are answered by the configuration. Any other name goes on to the
    // process environment in getEnvValue.
    if (name == "QVBASE")
        return configured->getQvbase();
    if (name == "QVNAMESP")
        return configured->getQvnamesp();
    if (name == "KLYBASE")
        return configured->getKlybase();
    if (name == "QVFONTLIB")
        return configured->getKlyFontlib();
    if (name == "QVRESLIB")
        return configured->getKlyReslib();
    return std::nullopt;
}

// A copy of the variable's value, read under the environment lock; nothing when it is unset.
std::optional<std::string> readVariable(const char *name) {
    // setEnvValue takes the same mutex, so the environment cannot change while getenv's string is
    // being copied. The returned copy stays valid after the lock is released.
    ScopedMutex hold(QvEnvironment::mutex);
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// The variable's value split into a new list (GetToken with delimiters).
StatusCode getStrArray(const char *name, const char *delimiters, Str **list, int *count) {
    *list = nullptr;
    *count = 0;
    const std::optional<std::string> value = readVariable(name);
    if (!value)
        return systemError(MSG_ENVIRONMENT_VARIABLE, {name});

    // The first pass only counts tokens, so that the array below is allocated at its exact size.
    // For "a: b::c" with delimiters ": ", the pass finds a, b and c, which is 3 tokens.
    int tokens = 0;
    const char *start = nullptr;
    int length = 0;
    for (const char *next = GetToken(value->c_str(), delimiters, &start, &length); next;
         next = GetToken(next, delimiters, &start, &length))
        ++tokens;
    // A variable that is set but empty, or that holds only delimiters, succeeds with a null list
    // and a count of 0. Only an unset variable is an error.
    if (tokens == 0)
        return {};

    // The array comes from new[], and ownership passes to the caller through *list. It must be
    // released with delete[].
    Str *entries = new Str[tokens];
    int filled = 0;
    for (const char *next = GetToken(value->c_str(), delimiters, &start, &length); next;
         next = GetToken(next, delimiters, &start, &length))
        entries[filled++].loadBuffer(start, length);
    *list = entries;
    *count = tokens;
    return {};
}

} // namespace

// GetToken returns where the next call should resume, or null once no token remains. *start and
// *length describe the token found; *length is 0 on a null return.
const char *GetToken(const char *text, const char *delimiters, const char **start, int *length) {
    *length = 0;
    if (!text || !*text)
        return nullptr;
    const char *p = text + std::strspn(text, delimiters);
    *start = p;
    if (!*p)
        return nullptr;
    const std::size_t span = std::strcspn(p, delimiters);
    *length = static_cast<int>(span);
    p += span;
    // Only the single delimiter after the token is skipped. When the token ends the text, the
    // terminator itself is returned, so the next call sees an empty string and returns null.
    return *p ? p + 1 : p;
}

StatusCode QvEnvironment::getEnvValue(const Str &name, Str *value) {
    // A configured value takes precedence over the environment. Passing a null value only tests
    // that the name is known.
    if (std::optional<Str> configured = configuredValue(name)) {
        if (value)
            *value = *configured;
        return {};
    }
    const std::optional<std::string> found = readVariable(name.ptr());
    if (!found)
        return systemError(MSG_ENVIRONMENT_VARIABLE, {std::string(name.ptr(), name.numBytes())});
    if (value)
        value->loadBuffer(found->data(), static_cast<int>(found->size()));
    return {};
}

// The C library keeps its own copy of the name and value, so nothing of the caller's is left
// in the environment.
StatusCode QvEnvironment::setEnvValue(const Str &name, const Str &value) {
    Trace trc(TAG, "QvEnvironment::setEnvValue", 4);
    int rc;
    int err;
    {
        // errno is captured right after setenv, while still inside the lock, so that the mutex's
        // release cannot overwrite it.
        ScopedMutex hold(mutex);
        rc = ::setenv(name.ptr(), value.ptr(), 1);
        err = errno;
    }
    if (rc == 0)
        return {};
    // Only ENOMEM maps to the out-of-memory status. Any other failure, such as EINVAL for a name
    // containing '=', gives the message error.
    if (err == ENOMEM)
        return DPA_S_QVE_OUT_OF_MEMORY;
    return systemError(MSG_ENVIRONMENT_VARIABLE, {std::string(name.ptr(), name.numBytes())});
}

StatusCode QvEnvironment::getDefaultPrinter(Str *printer) {
    static const Str name("QVPRINTER");
    return getEnvValue(name, printer);
}

StatusCode QvEnvironment::getDefaultPrinterList(Str **list, int *count) {
    // Printer lists are split like path lists, but their entries keep any trailing delimiter.
    return getStrArray("QVPRINTERGROUP", LIST_DELIMITERS, list, count);
}

StatusCode QvEnvironment::getDefaultPathList(Str **list, int *count) {
    return getPathList("QVPATH", LIST_DELIMITERS, list, count);
}

StatusCode QvEnvironment::getOidsPathList(Str **list, int *count) {
    return getPathList("QV_OIDS_PATH", LIST_DELIMITERS, list, count);
}

StatusCode QvEnvironment::getPathList(const char *name, const char *delimiters, Str **list,
                                      int *count) {
    StatusCode result = getStrArray(name, delimiters, list, count);
    if (result.isError())
        return result;
    // Each entry loses one trailing directory delimiter, unless it is a single symbol. So
    // "/usr/lib/" becomes "/usr/lib", "/" stays as it is, and "a//" becomes "a/".
    for (int i = 0; i < *count; ++i) {
        Str &entry = (*list)[i];
        const int bytes = entry.numBytes();
        // '/' never ends a multibyte character, so the last byte tells.
        if (bytes > 0 && entry.ptr()[bytes - 1] == DIR_DELIM_CH && entry.numSyms() >= 2)
            entry.truncateFrom(entry.numSyms() - 1);
    }
    return result;
}

} // namespace qv
