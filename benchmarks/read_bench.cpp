// Reading speed of the DWG reader on the largest shared drawing: the container alone (file
// header, sections, header variables, classes, handle map) and the whole read with the document
// build, the builder on one thread and on the whole pool. Reports input bytes per second.
//
// The pool's size is fixed when it starts, from DREVANTO_THREADS (default: the processor
// count); it also decodes the section pages. For a read on one thread throughout, run with
// DREVANTO_THREADS=1. DREVANTO_BENCH_DWG names another drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/dwg/dwg_document_builder/object_stage.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "parallel/pool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace drevanto;

// The largest drawing of releases 13 to 2018 beside the source tree.
fs::path largest_drawing() {
  if (const char* chosen = std::getenv("DREVANTO_BENCH_DWG")) return chosen;
  const fs::path root = fs::path(DREVANTO_SOURCE_DIR) / ".." / "shared" / "fixtures" / "dwg";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return {};
  fs::path best;
  std::uintmax_t best_size = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".dwg") continue;
    if (e.path().parent_path().filename() == "r12") continue;
    if (e.file_size() > best_size) {
      best_size = e.file_size();
      best = e.path();
    }
  }
  return best;
}

const std::vector<std::uint8_t>& drawing_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(largest_drawing(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

void label(benchmark::State& state) {
  state.SetLabel(largest_drawing().filename().string());
  state.counters["pool_threads"] = static_cast<double>(parallel::thread_count());
}

// File header, sections, header variables, classes and the handle map; no object build.
void BM_ReadContainer(benchmark::State& state) {
  const auto& bytes = drawing_bytes();
  if (bytes.empty()) {
    state.SkipWithError("no drawing found");
    return;
  }
  for (auto _ : state) {
    io::dwg::DwgReader reader(bytes);
    reader.failsafe = true;
    reader.object_stage = [](const io::dwg::ObjectStageInput&, document::CadDocument&) {
      return Result<io::dwg::ObjectStageReport>(io::dwg::ObjectStageReport{});
    };
    auto outcome = reader.read();
    if (!outcome) state.SkipWithError(outcome.error().message().c_str());
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  label(state);
}
BENCHMARK(BM_ReadContainer)->Unit(benchmark::kMillisecond);

// The whole read; the argument is the builder's thread count, 0 for the pool's size.
void BM_ReadAndBuild(benchmark::State& state) {
  const auto& bytes = drawing_bytes();
  if (bytes.empty()) {
    state.SkipWithError("no drawing found");
    return;
  }
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::uint64_t entities = 0, objects = 0, skipped = 0;
  for (auto _ : state) {
    io::dwg::DwgReader reader(bytes);
    reader.failsafe = true;
    reader.object_stage = [threads](const io::dwg::ObjectStageInput& in, document::CadDocument& doc) {
      return io::dwg::build_document_objects(in, doc, threads);
    };
    auto outcome = reader.read();
    if (!outcome) {
      state.SkipWithError(outcome.error().message().c_str());
      break;
    }
    entities = outcome->stats.entities;
    objects = outcome->stats.objects;
    skipped = outcome->stats.skipped_records;
    benchmark::DoNotOptimize(outcome);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  label(state);
  state.counters["builder_threads"] =
      static_cast<double>(threads == 0 ? parallel::thread_count() : threads);
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["skipped"] = static_cast<double>(skipped);
}
BENCHMARK(BM_ReadAndBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
