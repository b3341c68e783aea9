#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/counting_allocator.hpp"
#include "platform/region_heap.hpp"

namespace drevanto::platform {

// The program's heap under the memory cap: a RegionHeap whose live bytes (the usable size of every
// block handed out and not yet released) an AllocationCounter holds against the cap. A block is
// counted before it is made; a count that would pass the cap runs the handler (in the program it
// ends the process). The region is twice the cap, so that memory the heap keeps for reuse can
// never make it refuse a block the cap admits.
class CappedHeap {
 public:
  using CapExceeded = void (*)() noexcept;

  constexpr CappedHeap(std::uint64_t cap, CapExceeded on_cap_exceeded) noexcept
      : counter_(cap), on_cap_exceeded_(on_cap_exceeded) {}
  CappedHeap(const CappedHeap&) = delete;
  CappedHeap& operator=(const CappedHeap&) = delete;

  [[nodiscard]] bool reserve() noexcept { return heap_.reserve(static_cast<std::size_t>(2 * counter_.cap())); }
  void unreserve() noexcept { heap_.unreserve(); }
  [[nodiscard]] bool reserved() const noexcept { return heap_.reserved(); }

  // Null when the handler returns (a test) or the region cannot hold the block.
  [[nodiscard]] void* allocate(std::size_t size, std::size_t alignment) noexcept {
    const std::size_t counted = RegionHeap::block_size(size, alignment);
    if (counted == 0) return nullptr;
    if (!counter_.try_add(counted)) [[unlikely]] {
      on_cap_exceeded_();
      return nullptr;
    }
    void* block = heap_.allocate(size, alignment);
    if (block == nullptr) [[unlikely]] counter_.sub(counted);
    return block;
  }

  void release(void* block) noexcept {
    const std::size_t counted = heap_.usable_size(block);
    heap_.release(block);
    counter_.sub(counted);
  }

  [[nodiscard]] bool owns(const void* block) const noexcept { return heap_.owns(block); }
  [[nodiscard]] constexpr RegionHeap& region() noexcept { return heap_; }
  [[nodiscard]] std::uint64_t live() const noexcept { return counter_.live(); }

 private:
  RegionHeap heap_;
  AllocationCounter counter_;
  CapExceeded on_cap_exceeded_;
};

}  // namespace drevanto::platform
