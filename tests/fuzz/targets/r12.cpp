// The release-12 decoder, then the DXF reader over the pairs it synthesizes, as the two are to
// be joined.
#include "fuzz/fuzz_input.hpp"
#include "io/dwg/r12/r12_decoder.hpp"
#include "io/dxf/reader/dxf_reader.hpp"

using namespace drevanto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto drawing = io::dwg::r12::decode_drawing(std::span<const std::uint8_t>(data, size));
  if (!drawing) return 0;
  const std::string text = io::dwg::r12::synthesize_dxf(*drawing);
  const auto pairs = io::dwg::r12::synthesize_pairs(*drawing);
  fuzz::fuzz_check(io::dwg::r12::render_dxf_text(pairs) == text);
  (void)io::dxf::reader::read_dxf(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return 0;
}
