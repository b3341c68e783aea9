#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace drevanto {

// A list of plain values in one pointer: the size and capacity live in the heap block ahead of the
// values, and an empty list holds no block. For lists that most elements of a repeated record leave
// empty (the parameters of a multiline's style line, the source handles of a hatch loop), where the
// 24 bytes of a `std::vector` would be paid by every element. A value type: copies are deep.
template <typename T>
class CompactArray {
  static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  CompactArray() noexcept = default;
  CompactArray(std::initializer_list<T> values) { assign(values.begin(), values.size()); }
  explicit CompactArray(std::span<const T> values) { assign(values.data(), values.size()); }
  CompactArray(const std::vector<T>& values) { assign(values.data(), values.size()); }
  CompactArray(const CompactArray& other) { assign(other.data(), other.size()); }
  CompactArray(CompactArray&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  CompactArray& operator=(const CompactArray& other) {
    if (this != &other) {
      clear();
      assign(other.data(), other.size());
    }
    return *this;
  }
  CompactArray& operator=(CompactArray&& other) noexcept {
    if (this != &other) {
      release();
      block_ = other.block_;
      other.block_ = nullptr;
    }
    return *this;
  }
  CompactArray& operator=(std::initializer_list<T> values) {
    clear();
    assign(values.begin(), values.size());
    return *this;
  }
  CompactArray& operator=(const std::vector<T>& values) {
    clear();
    assign(values.data(), values.size());
    return *this;
  }
  ~CompactArray() { release(); }

  std::size_t size() const noexcept { return block_ ? block_->size : 0; }
  std::size_t capacity() const noexcept { return block_ ? block_->capacity : 0; }
  bool empty() const noexcept { return size() == 0; }
  T* data() noexcept { return block_ ? values(block_) : nullptr; }
  const T* data() const noexcept { return block_ ? values(block_) : nullptr; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }
  operator std::span<const T>() const noexcept { return {data(), size()}; }

  // Exact: a list sized from a count the data can hold takes no more.
  void reserve(std::size_t n) {
    if (n > capacity()) grow_to(n);
  }
  void push_back(const T& v) {
    if (size() == capacity()) {
      const T copy = v;  // `v` may live in the block about to move
      grow_to(std::max<std::size_t>(4, 2 * capacity()));
      values(block_)[block_->size++] = copy;
      return;
    }
    values(block_)[block_->size++] = v;
  }
  void pop_back() { --block_->size; }
  void resize(std::size_t n) {
    reserve(n);
    if (n == 0) return clear();
    for (std::size_t i = block_->size; i < n; ++i) values(block_)[i] = T{};
    block_->size = static_cast<std::uint32_t>(n);
  }
  // The values go, the block stays for refilling; `release` it to free the room.
  void clear() noexcept {
    if (block_) block_->size = 0;
  }
  void release() noexcept {
    ::operator delete(block_);
    block_ = nullptr;
  }

  friend bool operator==(const CompactArray& a, const CompactArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const CompactArray& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static constexpr std::size_t kHead = std::max(sizeof(Block), alignof(T));
  static T* values(Block* b) noexcept { return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(b) + kHead); }
  static const T* values(const Block* b) noexcept {
    return reinterpret_cast<const T*>(reinterpret_cast<const std::byte*>(b) + kHead);
  }

  void assign(const T* from, std::size_t n) {
    if (n == 0) return;
    reserve(n);
    std::memcpy(values(block_), from, n * sizeof(T));
    block_->size = static_cast<std::uint32_t>(n);
  }
  // Through operator new, so the process's allocation count sees the block.
  void grow_to(std::size_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    auto* fresh = static_cast<Block*>(::operator new(kHead + n * sizeof(T)));
    fresh->size = 0;
    fresh->capacity = static_cast<std::uint32_t>(n);
    if (block_) {
      std::memcpy(values(fresh), values(block_), block_->size * sizeof(T));
      fresh->size = block_->size;
      ::operator delete(block_);
    }
    block_ = fresh;
  }

  Block* block_ = nullptr;
};

}  // namespace drevanto
