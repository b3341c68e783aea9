// Cost per entity as drawings grow: a conversion must stay linear, so the time per entity of
// each stage must not climb with the entity count.
//   BM_WriteGrowing/N   the program's preparation passes and writer (reference tracking and the
//                       end-of-file mending included) on a document of N entities built in memory
//   BM_ReadDxfGrowing/N the DXF reader on the text BM_WriteGrowing writes for N entities
//   BM_ReadDwgFixture   the DWG reader and builder on every fixture drawing of releases 13-2018
//                       with at least 1,000 entities, in order of their entity count
// Each reports `s_per_entity`, the median of five single runs: the first run of a size touches
// fresh memory, whose faulting-in costs the same per byte at every size but would be counted at
// the largest sizes only, which run once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cli/pipeline.hpp"
#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/dwg_document_builder/object_stage.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/reader/dxf_reader.hpp"

namespace {

namespace fs = std::filesystem;
using namespace drevanto;

// A model space of the kinds most drawings are made of, each with a layer of its own among 64.
document::CadDocument growing_document(std::size_t n) {
  document::CadDocument doc;
  std::vector<std::string> names;
  for (int i = 0; i < 64; ++i) {
    names.push_back(std::string("L").append(std::to_string(i)));
    tables::Layer layer;
    layer.name = names.back();
    layer.handle = doc.allocate_handle();
    (void)doc.layers.add(std::move(layer));
  }
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * 0.731;
    const double y = static_cast<double>(i % 977) * 1.913;
    const auto place = [&](auto& e) {
      e.common.owner = model;
      e.common.layer = names[i % 64];
    };
    switch (i % 6) {
      case 0:
      case 1: {
        entities::Line e;
        place(e);
        e.start = {x, y, 0};
        e.end = {x + 12.5, y - 3.25, 0};
        doc.add_entity(std::move(e));
        break;
      }
      case 2: {
        entities::Circle e;
        place(e);
        e.center = {x, y, 0};
        e.radius = 2.0 + static_cast<double>(i % 13) / 7.0;
        doc.add_entity(std::move(e));
        break;
      }
      case 3: {
        entities::Arc e;
        place(e);
        e.center = {x, y, 0};
        e.radius = 3.5;
        e.start_angle = 0.25;
        e.end_angle = 2.75;
        doc.add_entity(std::move(e));
        break;
      }
      case 4: {
        entities::LwPolyline e;
        place(e);
        for (int k = 0; k < 5; ++k) {
          entities::LwVertex v;
          v.location = {x + k * 1.5, y + (k % 2) * 0.75};
          e.vertices.push_back(v);
        }
        doc.add_entity(std::move(e));
        break;
      }
      default: {
        entities::Text e;
        place(e);
        e.value = std::string("Room ").append(std::to_string(i));
        e.insertion_point = {x, y, 0};
        e.height = 2.5;
        doc.add_entity(std::move(e));
        break;
      }
    }
  }
  return doc;
}

std::string written_text(std::size_t n) {
  document::CadDocument doc = growing_document(n);
  const cli::PreparedDrawing prepared = cli::prepare_drawing_in_place(doc);
  auto text = cli::write_drawing(prepared, cli::FixResult{});
  return text ? std::move(*text) : std::string();
}

void per_entity(benchmark::State& state, std::size_t entities) {
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["s_per_entity"] =
      benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteGrowing(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    document::CadDocument doc = growing_document(n);
    state.ResumeTiming();
    const cli::PreparedDrawing prepared = cli::prepare_drawing_in_place(doc);
    // In pieces, as the program writes it.
    auto text = cli::write_drawing_text(prepared, cli::FixResult{});
    if (!text) {
      state.SkipWithError(text.error().message().c_str());
      break;
    }
    bytes = static_cast<std::size_t>(text->size());
    benchmark::DoNotOptimize(text->pieces.data());
    state.PauseTiming();
    // The document and text are freed outside the timing, as the program never frees them.
    text = cli::DxfText{};
    doc = document::CadDocument();
    state.ResumeTiming();
  }
  per_entity(state, n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
void sized(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_WriteGrowing)->Apply(sized);

// Times `read` once per iteration; the document it returns is freed outside the timing, as the
// program never frees it.
template <typename Read>
void time_reads(benchmark::State& state, Read read) {
  for (auto _ : state) {
    auto outcome = read();
    if (!outcome) {
      state.SkipWithError(outcome.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome);
    state.PauseTiming();
    outcome = Unexpected(DxfError::invalid_format("freed"));
    state.ResumeTiming();
  }
}

void BM_ReadDxfGrowing(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string text = written_text(n);
  if (text.empty()) {
    state.SkipWithError("write failed");
    return;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  time_reads(state, [&] { return io::dxf::reader::read_dxf(bytes); });
  per_entity(state, n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDxfGrowing)->Apply(sized);

struct Fixture {
  fs::path path;
  std::vector<std::uint8_t> bytes;
  std::uint64_t entities = 0;
};

Result<read_result::ReadOutcome> read_dwg(const std::vector<std::uint8_t>& bytes) {
  io::dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  reader.object_stage = [](const io::dwg::ObjectStageInput& in, document::CadDocument& doc) {
    return io::dwg::build_document_objects(in, doc, 0);
  };
  return reader.read();
}

// The drawings of releases 13 to 2018 beside the source tree with at least 1,000 entities, by
// entity count.
std::vector<Fixture> growing_fixtures() {
  std::vector<Fixture> out;
  const fs::path root = fs::path(DREVANTO_SOURCE_DIR) / ".." / "shared" / "fixtures" / "dwg";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".dwg") continue;
    if (e.path().parent_path().filename() == "r12") continue;
    std::ifstream in(e.path(), std::ios::binary);
    Fixture f{e.path(), std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), 0};
    auto outcome = read_dwg(f.bytes);
    if (!outcome || outcome->stats.entities < 1000) continue;
    f.entities = outcome->stats.entities;
    out.push_back(std::move(f));
  }
  std::sort(out.begin(), out.end(), [](const Fixture& a, const Fixture& b) { return a.entities < b.entities; });
  return out;
}

void BM_ReadDwgFixture(benchmark::State& state, const Fixture* f) {
  time_reads(state, [&] { return read_dwg(f->bytes); });
  per_entity(state, static_cast<std::size_t>(f->entities));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f->bytes.size()));
  state.SetLabel(f->path.parent_path().filename().string() + "/" + f->path.stem().string());
}

// Reading every fixture to order them takes a while: done only when the DWG runs are wanted.
void register_fixture_runs() {
  static const std::vector<Fixture> fixtures = growing_fixtures();
  for (const Fixture& f : fixtures)
    benchmark::RegisterBenchmark(("BM_ReadDwgFixture/" + std::to_string(f.entities)).c_str(), BM_ReadDwgFixture, &f)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string filter = benchmark::GetBenchmarkFilter();
  if (filter.empty() || filter == "." || filter == "all" || filter.find("Dwg") != std::string::npos) register_fixture_runs();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
