#pragma once
// Selects a C library locale (LC_ALL) for the life of the object and goes back to "C"
// afterwards, so that a test that needs a locale leaves none behind. ja_JP.SJIS is made by
// the build into the build tree and found through LOCPATH. Not thread-safe: the C locale is
// process-wide.

#include <clocale>
#include <string>

namespace qv::test {

class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string &name)
        : ok_(std::setlocale(LC_ALL, name.c_str()) != nullptr) {}
    ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

    // False when the locale does not exist (the C locale is then still in force).
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

} // namespace qv::test
