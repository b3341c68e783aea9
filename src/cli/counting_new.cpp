// The global allocation functions of the executable: every operator new of every thread is
// counted against the 4 GiB cap. Only the program has them; the library and its tests keep
// the standard ones.
#include <cstddef>
#include <new>

#include "platform/counting_allocator.hpp"
#include "platform/heap_hint.hpp"
#include "platform/memory_guard.hpp"

#if defined(DREVANTO_MIMALLOC)
#include <mimalloc.h>
#include <sys/mman.h>

#include <cstdint>
#endif

namespace {

using drevanto::platform::AllocationCounter;
using drevanto::platform::CountingAllocator;

void cap_exceeded() noexcept { drevanto::platform::memory_cap_abort(drevanto::platform::kStatusMemoryLimitExceeded); }

// Constant-initialised: allocations start before any dynamic initialiser runs.
constinit AllocationCounter g_live_bytes{drevanto::platform::kMemoryCap};
constinit CountingAllocator g_allocator{g_live_bytes, cap_exceeded};

constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

#if defined(DREVANTO_MIMALLOC)
// Set before main when the heap is one reserved region of the cap's size that the allocator may
// not leave: the cap then holds without a count per block. Otherwise every block is counted.
bool g_capped_region = false;

// The first 2 MiB of the first segment when it lies outside the reserved region: touched in
// small pages before it could be advised.
std::uintptr_t g_first_block = 0;

// Folds the small pages of the first block into one large page (a kernel without the request
// refuses it, and the block stays as it is).
void collapse_first_block() noexcept {
#ifndef MADV_COLLAPSE
  constexpr int MADV_COLLAPSE = 25;
#endif
  if (g_first_block == 0) return;
  (void)madvise(reinterpret_cast<void*>(g_first_block), std::uintptr_t{2} << 20, MADV_COLLAPSE);
  g_first_block = 0;
}

// A conversion touches tens to hundreds of MB of fresh heap; faulted in 4 KiB pages, that costs
// more than the decoding itself. So the heap's region is advised to use transparent 2 MiB pages
// and memory freed is kept for reuse, not handed back (a run is short, and a page handed back is
// faulted in again). Explicit huge pages are not asked for: most systems reserve none, and each
// refused request is a system call at start-up. The region is reserved before the first block is
// asked for, so the first segment is carved from it, advised before anything touches it.
[[gnu::constructor(101)]] void set_up_heap() {
  mi_option_set(mi_option_eager_commit_delay, 0);
  mi_option_disable(mi_option_allow_decommit);
  mi_arena_id_t arena = 0;
  std::uintptr_t region = 0;
  std::size_t region_size = 0;
  if (mi_reserve_os_memory_ex(drevanto::platform::kMemoryCap, true, false, false, &arena) == 0) {
    if (void* start = mi_arena_area(arena, &region_size)) {
      (void)madvise(start, region_size, MADV_HUGEPAGE);
      region = reinterpret_cast<std::uintptr_t>(start);
    }
    mi_option_enable(mi_option_limit_os_alloc);
    g_capped_region = true;
  }
  // A segment begun before (an allocation ahead of this constructor, or no region) is advised
  // on its own; its first 2 MiB are folded into a large page once the run says it needs one.
  constexpr std::uintptr_t kSegment = std::uintptr_t{32} << 20;
  if (void* probe = mi_malloc(16)) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(probe);
    if (at - region >= region_size) {
      const std::uintptr_t base = at & ~(kSegment - 1);
      if (madvise(reinterpret_cast<void*>(base), kSegment, MADV_HUGEPAGE) == 0) {
        g_first_block = base;
        drevanto::platform::set_large_heap_hook(collapse_first_block);
      }
    }
    mi_free(probe);
  }
}
#endif

// The standard's loop: ask, and while the system refuses, let the new-handler free memory.
void* allocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;  // every call yields a distinct block
#if defined(DREVANTO_MIMALLOC)
  if (g_capped_region) [[likely]] {
    void* block = alignment <= kDefaultAlignment ? mi_malloc(size) : mi_malloc_aligned(size, alignment);
    if (block == nullptr) cap_exceeded();
    return block;
  }
#endif
  for (;;) {
    if (void* block = g_allocator.alloc_block(size, alignment)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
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
#if defined(DREVANTO_MIMALLOC)
  // Blocks counted before the region was set up are mimalloc's too (it serves every malloc).
  if (g_capped_region) [[likely]] {
    mi_free(block);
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
