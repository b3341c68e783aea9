#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace drevanto {

// An optional value on the heap that copies share until one of them is changed: one pointer in
// place of the value's room, like `HeapOptional`, for members most elements leave empty, and one
// block for many elements that hold the same value (the line values every leader line of an old
// multileader takes from the entity). A value type: a change through `value_or_emplace` or
// `emplace` never shows in another copy, and comparisons compare the values. The count is atomic,
// so copies may live on different threads.
template <typename T>
class SharedOptional {
  struct Node {
    template <typename... Args>
    explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<std::uint32_t> refs{1};
    T value;
  };

 public:
  SharedOptional() noexcept = default;
  template <typename U = T>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, SharedOptional>)
  SharedOptional(U&& value) : node_(new Node(std::forward<U>(value))) {}  // implicit by design
  SharedOptional(const SharedOptional& other) noexcept : node_(other.node_) {
    if (node_ != nullptr) node_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedOptional(SharedOptional&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  SharedOptional& operator=(SharedOptional other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~SharedOptional() { release(); }

  bool has_value() const noexcept { return node_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  const T& operator*() const noexcept { return node_->value; }
  const T* operator->() const noexcept { return &node_->value; }

  // The value, or one default value shared by every empty optional of the type.
  const T& value_or_empty() const
    requires std::is_default_constructible_v<T>
  {
    static const T kEmpty{};
    return node_ != nullptr ? node_->value : kEmpty;
  }
  // The value to be changed: made default on first use, copied first while another holds it.
  T& value_or_emplace() {
    if (node_ == nullptr) {
      node_ = new Node();
    } else if (node_->refs.load(std::memory_order_acquire) != 1) {
      Node* own = new Node(node_->value);
      release();
      node_ = own;
    }
    return node_->value;
  }
  template <typename... Args>
  T& emplace(Args&&... args) {
    Node* own = new Node(std::forward<Args>(args)...);
    release();
    node_ = own;
    return node_->value;
  }
  void reset() noexcept {
    release();
    node_ = nullptr;
  }

  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    if (a.node_ == b.node_) return true;
    if (a.has_value() != b.has_value()) return false;
    return a.node_->value == b.node_->value;
  }

 private:
  void release() noexcept {
    if (node_ != nullptr && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
  }

  Node* node_ = nullptr;
};

}  // namespace drevanto
