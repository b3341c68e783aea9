#pragma once
#include <memory>
#include <utility>

namespace drevanto {

// A value kept on the heap: one pointer in place of the value's own room. For the large, rare
// alternatives of a variant whose common ones are small, where every value would otherwise pay
// the room of the largest. A value type: copies are deep, comparisons compare the values. A
// moved-from box holds nothing and may only be assigned or destroyed.
template <typename T>
class Boxed {
 public:
  Boxed() : value_(std::make_unique<T>()) {}
  Boxed(const T& value) : value_(std::make_unique<T>(value)) {}        // implicit by design
  Boxed(T&& value) : value_(std::make_unique<T>(std::move(value))) {}  // implicit by design
  Boxed(const Boxed& other) : value_(std::make_unique<T>(*other.value_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }
  T* operator->() noexcept { return value_.get(); }
  const T* operator->() const noexcept { return value_.get(); }
  T* get() noexcept { return value_.get(); }
  const T* get() const noexcept { return value_.get(); }

  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.value_ == *b.value_; }

 private:
  std::unique_ptr<T> value_;
};

// The value itself, whether kept in place or in a box: for visitors of a variant holding both.
template <typename T>
T& unboxed(T& value) {
  return value;
}
template <typename T>
const T& unboxed(const T& value) {
  return value;
}
template <typename T>
T& unboxed(Boxed<T>& box) {
  return *box;
}
template <typename T>
const T& unboxed(const Boxed<T>& box) {
  return *box;
}

}  // namespace drevanto
