#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/counting_allocator.hpp"
#include "platform/region_heap.hpp"

namespace drevanto::platform {

namespace capped_heap_detail {
inline std::atomic<std::size_t> next_thread{0};
inline constinit thread_local std::size_t thread_number = SIZE_MAX;
}  // namespace capped_heap_detail

// The program's heap under the memory cap: a RegionHeap whose live bytes (the size asked of every
// block handed out and not yet released, rounded up to 16) an AllocationCounter holds against the
// cap. A block is counted before it is made; a count that would pass the cap runs the handler (in
// the program it ends the process).
//
// The region is twice the cap, but no size of region bounds what blocks pinned in spans of other
// sizes can keep from a request: a block the cap admits and the region cannot hold is made by the
// system instead (behind a header saying what it counts), so the cap alone decides. Should the
// system refuse it too, the handler runs as at the cap.
//
// Threads count ahead: each takes a slice of the cap into a credit of its own and counts its
// blocks against that, so that the shared counter is touched once a slice, not once a block (on
// fifteen threads the shared counter's compare-and-swap had been a fifth of a run). A count the
// shared counter refuses is tried again exactly, after every credit has been given back, so a
// credit never makes the cap refuse a block that fits.
class CappedHeap {
 public:
  using CapExceeded = void (*)() noexcept;

  // What a thread takes ahead of its need, and the most it keeps after releases.
  static constexpr std::int64_t kSlice = 64 * 1024;
  static constexpr std::int64_t kMostKept = 2 * kSlice;

  constexpr CappedHeap(std::uint64_t cap, CapExceeded on_cap_exceeded) noexcept
      : counter_(cap), on_cap_exceeded_(on_cap_exceeded) {}
  CappedHeap(const CappedHeap&) = delete;
  CappedHeap& operator=(const CappedHeap&) = delete;

  [[nodiscard]] bool reserve() noexcept { return heap_.reserve(static_cast<std::size_t>(2 * counter_.cap())); }
  void unreserve() noexcept { heap_.unreserve(); }
  [[nodiscard]] bool reserved() const noexcept { return heap_.reserved(); }

  // Null only when the handler returns (a test).
  [[nodiscard]] void* allocate(std::size_t size, std::size_t alignment) noexcept {
    const std::size_t counted = RegionHeap::counted_size(size, alignment);
    Credit& credit = thread_credit();
    if (counted == 0 || !take(credit, static_cast<std::int64_t>(counted))) [[unlikely]] {
      on_cap_exceeded_();
      return nullptr;
    }
    void* block = heap_.allocate(size, alignment);
    if (block == nullptr) [[unlikely]] {
      block = system_allocate(size, alignment, counted);
      if (block == nullptr) {
        give(credit, static_cast<std::int64_t>(counted));
        on_cap_exceeded_();
      }
    }
    return block;
  }

  // Takes back a block of allocate (the region's or the system's); null is ignored.
  void release(void* block) noexcept {
    if (block == nullptr) return;
    std::size_t counted = 0;
    if (heap_.owns(block)) [[likely]] {
      counted = heap_.counted_size(block);
      heap_.release(block);
    } else {
      counted = system_release(block);
    }
    give(thread_credit(), static_cast<std::int64_t>(counted));
  }

  [[nodiscard]] bool owns(const void* block) const noexcept { return heap_.owns(block); }
  [[nodiscard]] constexpr RegionHeap& region() noexcept { return heap_; }
  // The live bytes: what the shared counter holds less the credits taken ahead (exact when no
  // other thread is allocating).
  [[nodiscard]] std::uint64_t live() const noexcept {
    std::int64_t ahead = 0;
    for (const Credit& c : credits_) ahead += c.bytes.load(std::memory_order_relaxed);
    return counter_.live() - static_cast<std::uint64_t>(ahead);
  }

 private:
  // Credits are shared by threads whose numbers fall on the same one; every change is one atomic
  // operation, so sharing costs only contention. On lines of their own: a thread's credit is
  // changed on every block.
  struct alignas(64) Credit {
    std::atomic<std::int64_t> bytes{0};
  };
  static constexpr std::size_t kCredits = 64;

  static std::size_t thread_number() noexcept {
    std::size_t& n = capped_heap_detail::thread_number;
    if (n == SIZE_MAX) [[unlikely]] n = capped_heap_detail::next_thread.fetch_add(1, std::memory_order_relaxed);
    return n;
  }
  Credit& thread_credit() noexcept { return credits_[thread_number() % kCredits]; }

  // Invariant: the shared counter = live bytes + the sum of the credits. A credit is below zero
  // only while a thread that took more than it held is backing the difference.
  [[nodiscard]] bool take(Credit& credit, std::int64_t n) noexcept {
    const std::int64_t left = credit.bytes.fetch_sub(n, std::memory_order_relaxed) - n;
    if (left >= 0) [[likely]] return true;
    const std::uint64_t owed = static_cast<std::uint64_t>(-left);
    if (counter_.try_add(owed + kSlice)) {
      credit.bytes.fetch_add(static_cast<std::int64_t>(owed) + kSlice, std::memory_order_relaxed);
      return true;
    }
    // Near the cap: every credit goes back, then the count is exact.
    give_back_credits();
    if (counter_.try_add(owed)) {
      credit.bytes.fetch_add(static_cast<std::int64_t>(owed), std::memory_order_relaxed);
      return true;
    }
    credit.bytes.fetch_add(n, std::memory_order_relaxed);
    return false;
  }

  void give(Credit& credit, std::int64_t n) noexcept {
    std::int64_t now = credit.bytes.fetch_add(n, std::memory_order_relaxed) + n;
    while (now > kMostKept) {
      if (credit.bytes.compare_exchange_weak(now, kSlice, std::memory_order_relaxed)) {
        counter_.sub(static_cast<std::uint64_t>(now - kSlice));
        return;
      }
    }
  }

  void give_back_credits() noexcept {
    for (Credit& c : credits_) {
      std::int64_t held = c.bytes.load(std::memory_order_relaxed);
      while (held > 0) {
        if (c.bytes.compare_exchange_weak(held, 0, std::memory_order_relaxed)) {
          counter_.sub(static_cast<std::uint64_t>(held));
          break;
        }
      }
    }
  }

  // A block of the system's: the header just before it holds what the system handed out and
  // what the block counts.
  struct SystemHeader {
    void* start;
    std::size_t counted;
  };
  static_assert(sizeof(SystemHeader) == 16);

  [[nodiscard]] static void* system_allocate(std::size_t size, std::size_t alignment, std::size_t counted) noexcept {
    const std::size_t offset = alignment > sizeof(SystemHeader) ? alignment : sizeof(SystemHeader);
    if (size > SIZE_MAX - offset) return nullptr;
    void* start = nullptr;
    if (::posix_memalign(&start, offset, size + offset) != 0) return nullptr;
    auto* const block = static_cast<std::byte*>(start) + offset;
    const SystemHeader header{start, counted};
    std::memcpy(block - sizeof(SystemHeader), &header, sizeof header);
    return block;
  }

  [[nodiscard]] static std::size_t system_release(void* block) noexcept {
    SystemHeader h{};
    std::memcpy(&h, static_cast<const std::byte*>(block) - sizeof(SystemHeader), sizeof h);
    std::free(h.start);
    return h.counted;
  }

  RegionHeap heap_;
  AllocationCounter counter_;
  CapExceeded on_cap_exceeded_;
  Credit credits_[kCredits];
};

}  // namespace drevanto::platform
