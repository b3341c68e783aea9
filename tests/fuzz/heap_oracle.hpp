#pragma once
// The allocation oracle of the fuzz targets and their replay: an input whose peak heap passes
// 64 times its size plus 16 MiB is a finding, reported like a crash. A cost that grows with the
// record, not with what it holds, shows on small inputs only through such a bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/peak_heap.hpp"

namespace drevanto::fuzz {

inline constexpr std::int64_t kHeapPerInputByte = 64;
inline constexpr std::int64_t kHeapAllowance = std::int64_t{16} << 20;

inline std::int64_t heap_limit(std::size_t input_size) {
  return kHeapPerInputByte * static_cast<std::int64_t>(input_size) + kHeapAllowance;
}

// Runs one input through a target; aborts when its peak heap passes the limit.
inline int run_with_heap_oracle(int (*target)(const std::uint8_t*, std::size_t), const std::uint8_t* data,
                                std::size_t size) {
  const test::PeakHeap peak;
  const int rc = target(data, size);
  if (test::peak_heap_available() && peak.bytes() > heap_limit(size)) {
    std::fprintf(stderr, "==heap oracle== peak heap %lld bytes for an input of %zu bytes (limit %lld)\n",
                 static_cast<long long>(peak.bytes()), size, static_cast<long long>(heap_limit(size)));
    std::abort();
  }
  return rc;
}

}  // namespace drevanto::fuzz
