// The global allocation functions of the executable: every operator new of every thread is
// counted against the 4 GiB cap. Only the program has them; the library and its tests keep
// the standard ones.
#include <cstddef>
#include <new>

#include "platform/counting_allocator.hpp"
#include "platform/memory_guard.hpp"

#if defined(DREVANTO_REGION_HEAP)
#include "platform/heap_hint.hpp"
#include "platform/capped_heap.hpp"
#endif

namespace {

using drevanto::platform::AllocationCounter;
using drevanto::platform::CountingAllocator;

[[noreturn]] void cap_exceeded() noexcept { drevanto::platform::memory_cap_abort(drevanto::platform::kStatusMemoryLimitExceeded); }

// Constant-initialised: allocations start before any dynamic initialiser runs.
constinit AllocationCounter g_live_bytes{drevanto::platform::kMemoryCap};
constinit CountingAllocator g_allocator{g_live_bytes, cap_exceeded};

constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

#if defined(DREVANTO_REGION_HEAP)
// The heap counts its live bytes against the cap itself. It is reserved by the first allocation
// (before main, on the one thread there is then); where the system refuses the reservation, the
// counting allocator serves every block instead.
constinit drevanto::platform::CappedHeap g_capped{drevanto::platform::kMemoryCap, cap_exceeded};
constinit drevanto::platform::RegionHeap& g_heap = g_capped.region();
constinit bool g_heap_tried = false;

bool heap_ready() noexcept {
  if (g_heap.reserved()) [[likely]] return true;
  if (g_heap_tried) return false;
  g_heap_tried = true;
  return g_capped.reserve();
}

void hand_on_spare() noexcept {
  if (g_heap.reserved()) g_heap.release_thread_spare();
}

[[maybe_unused]] const bool g_idle_hook_set = (drevanto::platform::set_thread_idle_hook(hand_on_spare), true);
#endif


// The standard's loop: ask, and while the system refuses, let the new-handler free memory. With
// no handler a refusal ends the run as the cap does (status 71 and its message): a thrown
// bad_alloc would end it with neither.
void* allocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;  // every call yields a distinct block
#if defined(DREVANTO_REGION_HEAP)
  if (heap_ready()) [[likely]] {
    for (;;) {
      if (void* block = g_capped.allocate(size, alignment)) [[likely]] return block;
      const std::new_handler handler = std::get_new_handler();
      if (handler == nullptr) cap_exceeded();
      handler();
    }
  }
#endif
  for (;;) {
    if (void* block = g_allocator.alloc_block(size, alignment)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) cap_exceeded();
    handler();
  }
}

void* allocate_nothrow(std::size_t size, std::size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void release(void* block) noexcept {
#if defined(DREVANTO_REGION_HEAP)
  // Once reserved, the capped heap made every block (some of them, past what the region holds, by
  // the system).
  if (g_heap.reserved()) [[likely]] {
    g_capped.release(block);
    return;
  }
#endif
  g_allocator.release_block(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, kDefaultAlignment); }
void* operator new[](std::size_t size) { return allocate(size, kDefaultAlignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_nothrow(size, kDefaultAlignment); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, kDefaultAlignment);
}
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, static_cast<std::size_t>(a));
}

// The size and alignment a caller passes are not needed: a block knows its own size.
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
