// Replays saved fuzz inputs through one target without libFuzzer, so that the ordinary test
// build (g++, sanitizers) guards every fix:
//   fuzz_replay TARGET PATH...
// Each PATH is a file or a folder searched recursively (a missing one is passed over). Exit 0
// when every input ran, 77 when there was none; a crash, a sanitizer report or an input past the
// allocation oracle's bound ends the process.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "heap_oracle.hpp"

#define FUZZ_TARGET(name) extern "C" int drevanto_fuzz_##name(const std::uint8_t* data, std::size_t size);
#include "fuzz_targets.inc"
#undef FUZZ_TARGET

namespace {

struct Target {
  std::string_view name;
  int (*run)(const std::uint8_t*, std::size_t);
};

constexpr Target kTargets[] = {
#define FUZZ_TARGET(name) {#name, drevanto_fuzz_##name},
#include "fuzz_targets.inc"
#undef FUZZ_TARGET
};

// An input this slow under the sanitizers is a hang that the fuzzer's 1 s limit would report.
constexpr double kSlowSeconds = 1.0;
constexpr double kHangSeconds = 10.0;

std::vector<std::filesystem::path> inputs_under(const std::filesystem::path& p) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) {
    out.push_back(p);
  } else if (std::filesystem::is_directory(p, ec)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
      if (e.is_regular_file() && e.path().filename() != "README.md") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET PATH...\n");
    return 2;
  }
  const std::string_view name = argv[1];
  const auto target = std::find_if(std::begin(kTargets), std::end(kTargets), [&](const Target& t) { return t.name == name; });
  if (target == std::end(kTargets)) {
    std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
    return 2;
  }
  std::size_t count = 0;
  double slowest = 0;
  std::string slowest_path;
  for (int i = 2; i < argc; ++i) {
    for (const auto& path : inputs_under(argv[i])) {
      std::ifstream f(path, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      const auto start = std::chrono::steady_clock::now();
      drevanto::fuzz::run_with_heap_oracle(target->run, bytes.data(), bytes.size());
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++count;
      if (seconds > slowest) {
        slowest = seconds;
        slowest_path = path.string();
      }
      if (seconds > kSlowSeconds) std::fprintf(stderr, "slow input (%.2f s): %s\n", seconds, path.c_str());
      if (seconds > kHangSeconds) {
        std::fprintf(stderr, "fuzz_replay: %s hangs on %s\n", argv[1], path.c_str());
        return 1;
      }
    }
  }
  if (count == 0) {
    std::printf("fuzz_replay %s: no inputs found, skipped\n", argv[1]);
    return 77;
  }
  std::printf("fuzz_replay %s: %zu inputs, slowest %.3f s (%s)\n", argv[1], count, slowest, slowest_path.c_str());
  return 0;
}
