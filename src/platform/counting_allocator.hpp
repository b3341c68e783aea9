#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace drevanto::platform {

// The heap of the whole converter stays within this many bytes (4 GiB).
inline constexpr std::uint64_t kMemoryCap = std::uint64_t{1} << 32;

// Largest alignment the aligned path accepts (2 GiB); beyond it an allocation fails.
inline constexpr std::size_t kMaxAlignment = std::size_t{1} << 31;

// Live heap bytes against a cap. Additions go through a compare-and-swap loop so that no
// thread can push the total past the cap between its check and its update.
class AllocationCounter {
 public:
  explicit constexpr AllocationCounter(std::uint64_t cap) noexcept : cap_(cap) {}
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Adds n when the new total is at most the cap; false, with the counter unchanged, when it
  // would pass the cap or overflow 64 bits. A total exactly at the cap is allowed.
  [[nodiscard]] bool try_add(std::uint64_t n) noexcept {
    std::uint64_t seen = live_.load(std::memory_order_acquire);
    for (;;) {
      if (seen > UINT64_MAX - n || seen + n > cap_) return false;
      if (live_.compare_exchange_weak(seen, seen + n, std::memory_order_acq_rel, std::memory_order_acquire)) {
        return true;
      }
    }
  }

  void sub(std::uint64_t n) noexcept { live_.fetch_sub(n, std::memory_order_acq_rel); }

  [[nodiscard]] std::uint64_t live() const noexcept { return live_.load(std::memory_order_acquire); }
  [[nodiscard]] std::uint64_t cap() const noexcept { return cap_; }

 private:
  std::atomic<std::uint64_t> live_{0};
  std::uint64_t cap_;
};

// Which system call serves a block: malloc when the alignment is at most 16 and at most the
// size (malloc's own guarantee), posix_memalign otherwise, nothing above kMaxAlignment.
enum class AllocPath : std::uint8_t { Plain, Aligned, Refused };

[[nodiscard]] constexpr AllocPath alloc_path(std::size_t size, std::size_t alignment) noexcept {
  if (alignment <= 16 && alignment <= size) return AllocPath::Plain;
  if (alignment > kMaxAlignment) return AllocPath::Refused;
  return AllocPath::Aligned;
}

// The number of bytes the system reserved for a block it handed out (at least its size).
[[nodiscard]] std::size_t usable_block_size(void* block) noexcept;

// Counts every block against an AllocationCounter before it is made. When a count would pass
// the cap the handler runs; in the program it ends the process, and should it return (a test)
// the call fails with the counter unchanged. A block the system refuses undoes its count.
// Allocates nothing and takes no lock itself.
class CountingAllocator {
 public:
  using CapExceeded = void (*)() noexcept;

  constexpr CountingAllocator(AllocationCounter& counter, CapExceeded on_cap_exceeded) noexcept
      : counter_(counter), on_cap_exceeded_(on_cap_exceeded) {}

  [[nodiscard]] void* alloc(std::size_t size, std::size_t alignment) noexcept;
  [[nodiscard]] void* alloc_zeroed(std::size_t size, std::size_t alignment) noexcept;
  // On null the old block stays valid and unchanged.
  [[nodiscard]] void* realloc(void* block, std::size_t old_size, std::size_t alignment, std::size_t new_size) noexcept;
  // Gives the block back to the system, then takes its size off the counter.
  void release(void* block, std::size_t size, std::size_t alignment) noexcept;

  // For callers that free without knowing the size (C++'s unsized operator delete): the whole
  // usable block is counted, so that release_block can find the amount from the block itself.
  [[nodiscard]] void* alloc_block(std::size_t size, std::size_t alignment) noexcept;
  void release_block(void* block) noexcept;

  [[nodiscard]] AllocationCounter& counter() const noexcept { return counter_; }

 private:
  [[nodiscard]] bool count(std::uint64_t n) noexcept;
  [[nodiscard]] static void* system_alloc(std::size_t size, std::size_t alignment, bool zeroed) noexcept;

  AllocationCounter& counter_;
  CapExceeded on_cap_exceeded_;
};

}  // namespace drevanto::platform
