// The DXF writer on the document read from a mutated drawing: fixed, prepared and written as
// the converter does, in the source release or the one the first byte picks.
#include "cli/pipeline.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace drevanto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const DxfVersion kTargets[] = {DxfVersion::AC1009, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                                        DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032};
  const std::uint8_t pick = data[0];
  std::optional<DxfVersion> target;
  if (pick < 8) target = kTargets[pick];
  auto outcome = cli::read_drawing(std::span<const std::uint8_t>(data + 1, size - 1));
  if (!outcome) return 0;
  document::CadDocument& doc = outcome->document;
  const cli::FixResult fixes = cli::fix_drawing(doc, target);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  io::dxf::writer::DocumentWriteReport report;
  cli::OutputLimit limit{64u << 20};
  const auto dxf = cli::write_drawing(prepared, fixes, &report, &limit);
  if (dxf) fuzz::fuzz_check(dxf->size() <= limit.bytes && dxf->ends_with("EOF\r\n"));
  return 0;
}
