#pragma once
// Deletes a heap object when the scope that guards it ends.
//
// Ownership: the guard owns the object (which may be null) for the length of its scope.
// Thread-safety: none; a guard belongs to the scope that made it.

#include <memory>

namespace qv {

template <class T> class AutoDelete {
  public:
    explicit AutoDelete(T *object) noexcept : object_(object) {}
    AutoDelete(const AutoDelete &) = delete;
    AutoDelete &operator=(const AutoDelete &) = delete;

  private:
    std::unique_ptr<T> object_;
};

} // namespace qv
