// The DXF writer on the document read from a mutated drawing, or from a mutated DXF file: fixed,
// prepared and written as the converter does, in the source release or the one the first byte
// picks. Input that does not start as a DWG file does ("AC") is read as DXF, and what is written
// from it must read back.
#include "cli/pipeline.hpp"
#include "fuzz/fuzz_input.hpp"
#include "io/dxf/reader/dxf_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drevanto;
  if (size < 1) return 0;
  static const DxfVersion kTargets[] = {DxfVersion::AC1009, DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018,
                                        DxfVersion::AC1021, DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032};
  const std::uint8_t pick = data[0];
  std::optional<DxfVersion> target;
  if (pick < 8) target = kTargets[pick];
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const bool from_dxf = !(input.size() >= 2 && input[0] == 'A' && input[1] == 'C');
  auto outcome = from_dxf ? io::dxf::reader::read_dxf(input, true) : cli::read_drawing(input);
  if (!outcome) return 0;
  document::CadDocument& doc = outcome->document;
  const cli::FixResult fixes = cli::fix_drawing(doc, target);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  io::dxf::writer::DocumentWriteReport report;
  cli::OutputLimit limit{64u << 20};
  const auto dxf = cli::write_drawing(prepared, fixes, &report, &limit);
  if (!dxf) return 0;
  fuzz::fuzz_check(dxf->size() <= limit.bytes && dxf->ends_with("EOF\r\n"));
  if (from_dxf) {
    const auto back = io::dxf::reader::read_dxf(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(dxf->data()), dxf->size()));
    fuzz::fuzz_check(back.has_value());
  }
  return 0;
}
