#include <malloc.h>

#include "cli/driver.hpp"

#if defined(DREVANTO_MIMALLOC)
#include <mimalloc.h>
#include <sys/mman.h>

#include <cstdint>

// A conversion touches tens to hundreds of MB of fresh heap; faulted in 4 KiB pages, that costs
// more than the decoding itself. Segments made from now on use 2 MiB pages, the first segment of
// each pool thread too; memory freed is kept for reuse, not handed back (a run is short), since
// every page handed back is faulted in again. The first segment was made while the libraries
// loaded, so it is advised here (the heap's segments are 32 MiB, aligned to their size; a wrong
// guess costs only speed).
[[gnu::constructor(101)]] static void use_large_heap_pages() {
  mi_option_enable(mi_option_large_os_pages);
  mi_option_set(mi_option_eager_commit_delay, 0);
  mi_option_disable(mi_option_allow_decommit);
  constexpr std::uintptr_t kSegment = std::uintptr_t{32} << 20;
  void* probe = mi_malloc(16);
  if (probe == nullptr) return;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(probe) & ~(kSegment - 1);
  (void)madvise(reinterpret_cast<void*>(base), kSegment, MADV_HUGEPAGE);
  mi_free(probe);
}
#endif

int main(int argc, char** argv) {
#if !defined(DREVANTO_MIMALLOC)
  // One run allocates and frees many blocks of a few hundred KB to tens of MB (section pages,
  // decoded streams, the output text). By default each of those is a fresh mapping, faulted in
  // page by page and unmapped on free, and the heap top is handed back as soon as it is free;
  // keeping them in the heap lets later allocations reuse pages already touched.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
  return drevanto::cli::run_cli(argc, argv);
}
