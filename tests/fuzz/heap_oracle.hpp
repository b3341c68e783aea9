#pragma once
// The allocation oracle of the fuzz targets and their replay: an input whose peak heap passes
// 64 times its size plus 16 MiB is a finding, reported like a crash. A cost that grows with the
// record, not with what it holds, shows on small inputs only through such a bound. So is an input
// that takes longer than 10 s (the replay's hang) plus 10 us a byte: it matters for the inputs of
// megabytes of the large-input mode (FUZZ_LARGE=1 ./fuzz), where a pass per element over a record
// passes it by far.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/peak_heap.hpp"

namespace drevanto::fuzz {

inline constexpr std::int64_t kHeapPerInputByte = 64;
inline constexpr std::int64_t kHeapAllowance = std::int64_t{16} << 20;

inline constexpr double kSecondsPerInputByte = 10e-6;
inline constexpr double kSecondsAllowance = 10.0;

inline std::int64_t heap_limit(std::size_t input_size) {
  return kHeapPerInputByte * static_cast<std::int64_t>(input_size) + kHeapAllowance;
}

inline double time_limit(std::size_t input_size) {
  return kSecondsAllowance + kSecondsPerInputByte * static_cast<double>(input_size);
}

// Runs one input through a target; aborts when its peak heap or its time passes the limit.
inline int run_with_heap_oracle(int (*target)(const std::uint8_t*, std::size_t), const std::uint8_t* data,
                                std::size_t size) {
  const test::PeakHeap peak;
  const auto start = std::chrono::steady_clock::now();
  const int rc = target(data, size);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (test::peak_heap_available() && peak.bytes() > heap_limit(size)) {
    std::fprintf(stderr, "==heap oracle== peak heap %lld bytes for an input of %zu bytes (limit %lld)\n",
                 static_cast<long long>(peak.bytes()), size, static_cast<long long>(heap_limit(size)));
    std::abort();
  }
  if (seconds > time_limit(size)) {
    std::fprintf(stderr, "==time oracle== %.2f s for an input of %zu bytes (limit %.2f s)\n", seconds, size,
                 time_limit(size));
    std::abort();
  }
  return rc;
}

}  // namespace drevanto::fuzz
