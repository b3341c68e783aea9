#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace drevanto {

// A list that grows in chunks of kChunk items: a list of a whole drawing's notes (a hundred
// thousand items) is neither regrown and copied whole nor reserved ahead for more than it takes,
// and each chunk fits in the free room a fragmented heap has left. The first chunk grows from a
// few items, so that the many small lists of a drawing's parts stay small; past it, an item
// never moves. An item is pushed at a cursor into the last chunk: the writer notes every pair it
// writes, and a push that went through the chunk's own vector checked its room twice.
//
// The API is the subset of std::vector the program uses; items are found by index. Items are
// plain values (copied as bytes, never destroyed).
template <typename T, std::size_t kChunk = 512>
class ChunkedList {
  static_assert((kChunk & (kChunk - 1)) == 0, "a power of two");
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ChunkedList() = default;
  ChunkedList(const ChunkedList&) = delete;
  ChunkedList& operator=(const ChunkedList&) = delete;
  ~ChunkedList() { clear(); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  T& operator[](std::size_t i) noexcept { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](std::size_t i) const noexcept { return chunks_[i / kChunk][i % kChunk]; }
  T& back() noexcept { return next_[-1]; }
  const T& back() const noexcept { return next_[-1]; }

  void push_back(const T& item) {
    if (next_ == end_) [[unlikely]] make_room(1);
    std::memcpy(static_cast<void*>(next_), &item, sizeof(T));
    ++next_;
    ++size_;
  }

  // Appends the items of `other` in order, each passed to `adjust` once in place: a run at a time,
  // where pushing them checked for room item by item (a writer joins the notes of every part).
  template <typename Fn>
  void append_from(const ChunkedList& other, Fn&& adjust) {
    std::size_t left = other.size_;
    for (std::size_t c = 0; left != 0; ++c) {
      const T* from = other.chunks_[c];
      std::size_t n = std::min(left, kChunk);
      left -= n;
      while (n != 0) {
        if (next_ == end_) make_room(n);
        const std::size_t run = std::min(n, static_cast<std::size_t>(end_ - next_));
        std::memcpy(static_cast<void*>(next_), from, run * sizeof(T));
        for (T* p = next_; p != next_ + run; ++p) adjust(*p);
        next_ += run;
        size_ += run;
        from += run;
        n -= run;
      }
    }
  }

  // Drops the items from `n` on; a longer size is not asked for.
  void shrink_to(std::size_t n) {
    if (n >= size_) return;
    const std::size_t kept_chunks = (n + kChunk - 1) / kChunk;
    for (std::size_t c = kept_chunks; c < chunks_.size(); ++c) release(chunks_[c]);
    chunks_.resize(kept_chunks);
    size_ = n;
    if (kept_chunks == 0) {
      next_ = end_ = nullptr;
      first_room_ = 0;
      return;
    }
    T* last = chunks_.back();
    next_ = last + (n - (kept_chunks - 1) * kChunk);
    end_ = last + (kept_chunks == 1 ? first_room_ : kChunk);
  }

  // Frees every chunk.
  void clear() noexcept {
    for (T* chunk : chunks_) release(chunk);
    chunks_.clear();
    size_ = 0;
    next_ = end_ = nullptr;
    first_room_ = 0;
  }

 private:
  static constexpr std::size_t kFirst = std::min<std::size_t>(16, kChunk);

  static T* allocate(std::size_t items) {
    return static_cast<T*>(::operator new(items * sizeof(T), std::align_val_t{alignof(T)}));
  }
  static void release(T* chunk) noexcept { ::operator delete(chunk, std::align_val_t{alignof(T)}); }

  // Room for at least one more item, `wanted` of them if the first chunk is to grow: a new chunk
  // once the last is whole; only the first chunk is ever short of room, and it doubles (or takes
  // what is wanted) up to a whole chunk.
  [[gnu::noinline]] void make_room(std::size_t wanted) {
    if (chunks_.size() == 1 && first_room_ < kChunk) {
      const std::size_t room = std::min(std::max(2 * first_room_, size_ + wanted), kChunk);
      T* grown = allocate(room);
      std::memcpy(static_cast<void*>(grown), chunks_[0], size_ * sizeof(T));
      release(chunks_[0]);
      chunks_[0] = grown;
      first_room_ = room;
      next_ = grown + size_;
      end_ = grown + room;
      return;
    }
    const std::size_t room = chunks_.empty() ? std::min(std::max(kFirst, wanted), kChunk) : kChunk;
    T* chunk = allocate(room);
    try {
      chunks_.push_back(chunk);
    } catch (...) {
      release(chunk);
      throw;
    }
    if (chunks_.size() == 1) first_room_ = room;
    next_ = chunk;
    end_ = chunk + room;
  }

  std::vector<T*> chunks_;
  std::size_t size_ = 0;
  T* next_ = nullptr;  // where the next item goes, in the last chunk
  T* end_ = nullptr;   // past the last chunk's room
  std::size_t first_room_ = 0;
};

}  // namespace drevanto
