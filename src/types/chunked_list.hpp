#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace drevanto {

// A list that grows in chunks of kChunk items: a list of a whole drawing's notes (a hundred
// thousand items) is neither regrown and copied whole nor reserved ahead for more than it takes,
// and each chunk fits in the free room a fragmented heap has left. The first chunk grows from a
// few items, so that the many small lists of a drawing's parts stay small; past it, an item
// never moves.
//
// The API is the subset of std::vector the program uses; items are found by index.
template <typename T, std::size_t kChunk = 512>
class ChunkedList {
  static_assert((kChunk & (kChunk - 1)) == 0, "a power of two");

 public:
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  T& operator[](std::size_t i) noexcept { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](std::size_t i) const noexcept { return chunks_[i / kChunk][i % kChunk]; }
  T& back() noexcept { return chunks_.back().back(); }
  const T& back() const noexcept { return chunks_.back().back(); }

  void push_back(const T& item) {
    if (chunks_.empty() || chunks_.back().size() == kChunk) {
      chunks_.emplace_back().reserve(chunks_.size() == 1 ? kFirst : kChunk);
    } else if (std::vector<T>& last = chunks_.back(); last.size() == last.capacity()) {
      // Only the first chunk is ever short of room: it doubles up to a whole chunk.
      last.reserve(std::min(2 * last.capacity(), kChunk));
    }
    chunks_.back().push_back(item);
    ++size_;
  }

  // Drops the items from `n` on; a longer size is not asked for.
  void shrink_to(std::size_t n) {
    if (n >= size_) return;
    const std::size_t kept_chunks = (n + kChunk - 1) / kChunk;
    chunks_.resize(kept_chunks);
    if (kept_chunks != 0) chunks_.back().resize(n - (kept_chunks - 1) * kChunk);
    size_ = n;
  }

  // Frees every chunk.
  void clear() noexcept {
    chunks_.clear();
    size_ = 0;
  }

  template <typename Fn>
  void for_each(Fn&& fn) const {
    for (const std::vector<T>& chunk : chunks_)
      for (const T& item : chunk) fn(item);
  }

 private:
  static constexpr std::size_t kFirst = std::min<std::size_t>(16, kChunk);

  std::vector<std::vector<T>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace drevanto
