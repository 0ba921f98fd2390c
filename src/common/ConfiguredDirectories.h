#pragma once
// The directories that the server configures for itself: workspace, namespace root and the
// back end's base, font library and resource library. Inside the server these answer the
// environment variables "QVBASE", "QVNAMESP", "KLYBASE", "QVFONTLIB" and "QVRESLIB" in place
// of the process environment (QvEnvironment::getEnvValue).
//
// The server's environment object implements this interface and publishes itself through
// `p_servenv` once it has read its configuration; until then, and in every process that makes
// none, `p_servenv` is null and the five variables come from the process environment.
//
// Ownership: `p_servenv` does not own the object; whoever sets it keeps the object alive
// until it sets the pointer back to null. Thread-safety: `p_servenv` is set while no other
// thread reads the environment (start-up, shutdown); the getters may be called from any
// thread.

#include "common/Str.h"

namespace qv {

class ConfiguredDirectories {
  public:
    // Each returns a copy of the configured value.
    virtual Str getQvbase() const = 0;
    virtual Str getQvnamesp() const = 0;
    virtual Str getKlybase() const = 0;
    virtual Str getKlyFontlib() const = 0;
    virtual Str getKlyReslib() const = 0;

  protected:
    ConfiguredDirectories() = default;
    ~ConfiguredDirectories() = default;
    ConfiguredDirectories(const ConfiguredDirectories &) = default;
    ConfiguredDirectories &operator=(const ConfiguredDirectories &) = default;
};

// The server's environment object; null until the server has made it.
extern ConfiguredDirectories *p_servenv;

} // namespace qv
