#pragma once
// The peak of live heap bytes over a stretch of code, taken from the address sanitizer's
// allocation hooks (every thread's blocks count). Builds without the sanitizer measure nothing:
// `peak_heap_available()` tells a caller to skip.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define DREVANTO_PEAK_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DREVANTO_PEAK_HEAP 1
#endif
#endif

#ifdef DREVANTO_PEAK_HEAP
// The sanitizer runtime's allocator interface (not every compiler ships its header).
extern "C" {
int __sanitizer_get_ownership(const volatile void* p);
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace drevanto::test {

namespace peak_heap_detail {
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};

#ifdef DREVANTO_PEAK_HEAP
inline void on_malloc(const volatile void*, std::size_t size) {
  const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
                           static_cast<std::int64_t>(size);
  std::int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

// Called before the block is released, so its size can still be asked for.
inline void on_free(const volatile void* p) {
  if (p == nullptr) return;
  if (__sanitizer_get_ownership(p) == 0) return;
  live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

inline bool install() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  return installed;
}
// Installed while the program starts, before any thread: the runtime asks for that.
inline const bool installed_at_start = install();
#endif
}  // namespace peak_heap_detail

inline bool peak_heap_available() {
#ifdef DREVANTO_PEAK_HEAP
  return peak_heap_detail::install();
#else
  return false;
#endif
}

// Heap bytes above the live total at its start that were ever live at once while it stood.
class PeakHeap {
 public:
  PeakHeap() {
    (void)peak_heap_available();
    start_ = peak_heap_detail::live.load(std::memory_order_relaxed);
    peak_heap_detail::peak.store(start_, std::memory_order_relaxed);
  }
  std::int64_t bytes() const {
    return std::max<std::int64_t>(0, peak_heap_detail::peak.load(std::memory_order_relaxed) - start_);
  }

 private:
  std::int64_t start_ = 0;
};

}  // namespace drevanto::test
