// Writing speed of the DXF writer: the header and tables of a drawing with many layers, and the
// real-number groups that dominate entity output. Reports bytes of DXF text per second.
#include <benchmark/benchmark.h>

#include <string>

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/header_section.hpp"
#include "io/dxf/writer/section_writer/tables_section.hpp"

namespace {

using namespace drevanto;
using namespace drevanto::io::dxf::writer;

document::CadDocument document_with_layers(int layers) {
  document::CadDocument doc;
  for (int i = 0; i < layers; ++i) {
    tables::Layer layer;
    layer.name = "LAYER_" + std::to_string(i);
    layer.handle = doc.allocate_handle();
    // Colours run through 1 to 255 and start over: layer 254 gets 255 and layer 255 gets 1. Index
    // 0 is left out because DXF reserves it for BYBLOCK.
    layer.color = Color::index(static_cast<std::uint8_t>(1 + i % 255));
    (void)doc.layers.add(std::move(layer));
  }
  return doc;
}

void BM_HeaderAndTables(benchmark::State& state) {
  const document::CadDocument doc = document_with_layers(static_cast<int>(state.range(0)));
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Emptied but not freed, so after the first pass the text goes into memory the string already
    // holds and its growth is hardly timed.
    out.clear();
    DxfTextWriter w(out);
    DxfSectionWriter s = build_section_writer(w, doc, DxfVersion::AC1032);
    // The header takes its version and handle seed from s, so s must be built first. If the header
    // fails, the tables are not tried.
    if (!write_header_variables(w, doc.header, s.version, s.handle_seed) || !write_tables_section(s, doc))
      state.SkipWithError("write failed");
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
// With 0 no layers are added, which gives the base cost to set against the run with 10,000.
BENCHMARK(BM_HeaderAndTables)->Arg(0)->Arg(10000);

void BM_WholeNewDocument(benchmark::State& state) {
  const document::CadDocument doc;
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    DxfTextWriter w(out);
    if (!write_dxf_document(w, doc, DxfVersion::AC1032)) state.SkipWithError("write failed");
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WholeNewDocument);

// The groups of one LINE's geometry: six coordinates of mixed magnitude.
void BM_PointGroups(benchmark::State& state) {
  std::string out;
  std::size_t bytes = 0;
  double x = 0.1;
  for (auto _ : state) {
    out.clear();
    DxfTextWriter w(out);
    for (int i = 0; i < 1000; ++i) {
      // x goes on growing from pass to pass, so the numbers and the length of their text change,
      // and the byte total has to be summed per pass.
      x += 1.37;
      (void)w.write_point3(10, x, x * 0.5, 0.0);
      (void)w.write_point3(11, x + 12.25, -x, 1e-3 * x);
    }
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PointGroups);

}  // namespace
