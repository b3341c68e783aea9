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

  // Out of line: inlined into the writer's notes, its growth made their common path slower.
  [[gnu::noinline]] void push_back(const T& item) {
    if (chunks_.empty() || chunks_.back().size() == kChunk) {
      chunks_.emplace_back().reserve(chunks_.size() == 1 ? kFirst : kChunk);
    } else if (std::vector<T>& last = chunks_.back(); last.size() == last.capacity()) {
      // Only the first chunk is ever short of room: it doubles up to a whole chunk.
      last.reserve(std::min(2 * last.capacity(), kChunk));
    }
    chunks_.back().push_back(item);
    ++size_;
  }

  // Appends the items of `other` in order, each passed to `adjust` once in place: a run at a time,
  // where pushing them checked for room item by item (a writer joins the notes of every part).
  template <typename Fn>
  void append_from(const ChunkedList& other, Fn&& adjust) {
    for (const std::vector<T>& chunk : other.chunks_) {
      for (std::size_t at = 0; at < chunk.size();) {
        // The first chunk takes the room these items need; every later one a whole chunk.
        if (chunks_.empty()) chunks_.emplace_back();
        else if (chunks_.back().size() == kChunk) chunks_.emplace_back().reserve(kChunk);
        std::vector<T>& last = chunks_.back();
        const std::size_t n = std::min(kChunk - last.size(), chunk.size() - at);
        if (last.capacity() < last.size() + n) last.reserve(std::min(std::max(2 * last.capacity(), last.size() + n), kChunk));
        const std::size_t from = last.size();
        last.insert(last.end(), chunk.begin() + static_cast<std::ptrdiff_t>(at),
                    chunk.begin() + static_cast<std::ptrdiff_t>(at + n));
        for (std::size_t i = from; i < last.size(); ++i) adjust(last[i]);
        at += n;
        size_ += n;
      }
    }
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
