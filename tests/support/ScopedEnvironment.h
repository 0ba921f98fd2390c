#pragma once
// Sets or removes environment variables for the life of the object and puts back what was there
// before, so that a test that needs a setting leaves none behind. Not thread-safe: the
// environment is process-wide.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    // Sets NAME to VALUE, or removes it when VALUE is null, for the life of the object.
    ScopedEnvironment(const std::string &name, const char *value) { set(name, value); }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    // Sets NAME to VALUE, or removes it when VALUE is null.
    void set(const std::string &name, const char *value) {
        const char *old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace qv::test
