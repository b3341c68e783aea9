#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "cli/driver.hpp"

int main(int argc, char** argv) {
#if !defined(DREVANTO_REGION_HEAP)
  // One run allocates and frees many blocks of a few hundred KB to tens of MB (section pages,
  // decoded streams, the output text). By default each of those is a fresh mapping, faulted in
  // page by page and unmapped on free, and the heap top is handed back as soon as it is free;
  // keeping them in the heap lets later allocations reuse pages already touched.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 16 << 20);
#endif
  const int status = drevanto::cli::run_cli(argc, argv);
#if defined(DREVANTO_REGION_HEAP)
  // Everything is written: freeing the drawing record by record and stopping the pool would
  // only cost time. (Under the sanitizers the process ends normally, so leaks are still found.)
  std::fflush(nullptr);
  std::_Exit(status);
#else
  return status;
#endif
}
