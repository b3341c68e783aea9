// The global allocation functions of the executable: every operator new of every thread is
// counted against the 4 GiB cap. Only the program has them; the library and its tests keep
// the standard ones.
#include <cstddef>
#include <new>

#include "platform/counting_allocator.hpp"
#include "platform/memory_guard.hpp"

namespace {

using drevanto::platform::AllocationCounter;
using drevanto::platform::CountingAllocator;

void cap_exceeded() noexcept { drevanto::platform::memory_cap_abort(drevanto::platform::kStatusMemoryLimitExceeded); }

// Constant-initialised: allocations start before any dynamic initialiser runs.
constinit AllocationCounter g_live_bytes{drevanto::platform::kMemoryCap};
constinit CountingAllocator g_allocator{g_live_bytes, cap_exceeded};

constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The standard's loop: ask, and while the system refuses, let the new-handler free memory.
void* allocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;  // every call yields a distinct block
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

void release(void* block) noexcept { g_allocator.release_block(block); }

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
