#pragma once
#include <compare>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace drevanto {

// An optional value kept on the heap: one pointer in place of the value's own room. For members
// that most records leave empty (a record's colour-book name, its proxy graphics, a table cell's
// style overrides), where the empty room of a `std::optional` would be paid by every record.
// A value type like `std::optional`: copies are deep, and comparisons compare the values.
template <typename T>
class HeapOptional {
 public:
  HeapOptional() noexcept = default;
  HeapOptional(std::nullopt_t) noexcept {}
  template <typename U = T>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, HeapOptional>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
  HeapOptional(U&& value) : value_(std::make_unique<T>(std::forward<U>(value))) {}
  HeapOptional(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
  HeapOptional(std::optional<T>&& value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}

  HeapOptional(const HeapOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  HeapOptional(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(const HeapOptional& other) {
    if (this != &other) assign_from(other.value_.get());
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(std::nullopt_t) noexcept {
    value_.reset();
    return *this;
  }
  template <typename U = T>
    requires std::is_constructible_v<T, U&&> && std::is_assignable_v<T&, U&&> &&
             (!std::is_same_v<std::remove_cvref_t<U>, HeapOptional>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
  HeapOptional& operator=(U&& value) {
    if (value_)
      *value_ = std::forward<U>(value);
    else
      value_ = std::make_unique<T>(std::forward<U>(value));
    return *this;
  }
  HeapOptional& operator=(const std::optional<T>& value) {
    assign_from(value ? &*value : nullptr);
    return *this;
  }
  HeapOptional& operator=(std::optional<T>&& value) {
    if (!value)
      value_.reset();
    else
      *this = std::move(*value);
    return *this;
  }

  bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }
  T* operator->() noexcept { return value_.get(); }
  const T* operator->() const noexcept { return value_.get(); }
  T& value() {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  const T& value() const {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  template <typename U>
  T value_or(U&& fallback) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }
  // The value, or one default value shared by every empty optional of the type: for readers of
  // a member whose absence means "empty".
  const T& value_or_empty() const
    requires std::is_default_constructible_v<T>
  {
    static const T kEmpty{};
    return value_ ? *value_ : kEmpty;
  }
  // The value to be changed, made default on first use.
  T& value_or_emplace() { return value_ ? *value_ : emplace(); }
  template <typename... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() noexcept { value_.reset(); }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a == *b;
  }
  friend bool operator==(const HeapOptional& a, std::nullopt_t) noexcept { return !a.has_value(); }
  friend bool operator==(const HeapOptional& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a == *b;
  }
  template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, HeapOptional>) &&
            (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) &&
            (!std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) && requires(const T& t, const U& u) { t == u; }
  friend bool operator==(const HeapOptional& a, const U& b) {
    return a.has_value() && *a == b;
  }

 private:
  void assign_from(const T* source) {
    if (source == nullptr)
      value_.reset();
    else if (value_)
      *value_ = *source;
    else
      value_ = std::make_unique<T>(*source);
  }

  std::unique_ptr<T> value_;
};

}  // namespace drevanto
