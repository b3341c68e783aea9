// Throughput of the two DWG page decompressors on 1 MiB of drawing-like data.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "io/dwg/decompressor_ac18/decompressor_ac18.hpp"
#include "io/dwg/decompressor_ac21/decompressor_ac21.hpp"
#include "io/dwg/support/dwg_compressors.hpp"

namespace {

constexpr std::size_t kSize = 1 << 20;

// Record-like bytes: class names, small integers, doubles and runs of zeros.
std::vector<std::uint8_t> drawing_like_data() {
  std::mt19937 rng(42);
  const std::string words[] = {"AcDbEntity", "AcDbLine", "AcDbCircle", "LAYER", "Continuous", "ByLayer", "Standard"};
  std::vector<std::uint8_t> d;
  d.reserve(kSize);
  while (d.size() < kSize) {
    // Each pass appends one of four kinds at random: a word, eight random bytes, 0 to 23 zeros, or
    // four bytes below 16. The fixed seed makes the mix the same on each run.
    switch (rng() % 4) {
      case 0: {
        const auto& w = words[rng() % 7];
        d.insert(d.end(), w.begin(), w.end());
        break;
      }
      case 1:
        for (int i = 0; i < 8; ++i) d.push_back(static_cast<std::uint8_t>(rng()));
        break;
      case 2:
        d.insert(d.end(), rng() % 24, 0);
        break;
      default:
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(rng() % 16));
        break;
    }
  }
  // The last pass can overshoot, so the tail is cut to give exactly 1 MiB.
  d.resize(kSize);
  return d;
}

void BM_DecompressAc18(benchmark::State& state) {
  const auto data = drawing_like_data();
  const auto packed = drevanto::testing::compress_ac18(data);
  for (auto _ : state) {
    // Yields a new buffer on each pass, so its allocation counts in the time, unlike
    // BM_DecompressAc21, which refills one buffer.
    auto out = drevanto::io::dwg::decompress_ac18(packed, data.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  // Unpacked size over packed size: 4 would mean the packed data takes a quarter of the space.
  state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(packed.size());
}
BENCHMARK(BM_DecompressAc18);

void BM_DecompressAc21(benchmark::State& state) {
  const auto data = drawing_like_data();
  const auto packed = drevanto::testing::compress_ac21(data);
  // Sized to the full output before the loop, as the call is given no separate output length.
  std::vector<std::uint8_t> out(data.size());
  for (auto _ : state) {
    drevanto::io::dwg::decompress_ac21(packed, 0, packed.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts unpacked bytes, so the rate is the speed of output, not of packed input.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(packed.size());
}
BENCHMARK(BM_DecompressAc21);

}  // namespace
