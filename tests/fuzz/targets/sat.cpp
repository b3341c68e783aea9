// The SAT reader, then what a modeler entity's text goes through after it: placement, the SAT
// writer and the reader again, the SAB writer and reader, and the transform a block insert
// applies. The first byte: bit 0 undoes DXF's character transform first, as the DXF reader does.
#include "entities/acis/dxf_text.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "entities/acis_data.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drevanto;
  fuzz::FuzzInput in(data, size);
  const std::uint8_t flags = in.u8();
  const auto rest = in.rest();
  std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
  if (flags & 1) text = entities::acis::decode_dxf_acis_text(text);
  auto doc = entities::acis::SatParser::parse(text);
  if (!doc) return 0;
  (void)doc->placement();
  (void)doc->completed_for_restore();
  const std::string again = entities::acis::SatWriter::write(*doc);
  (void)entities::acis::SatParser::parse(again);
  doc->strip_for_sab();
  if (const auto sab = entities::acis::SabWriter::write(*doc)) {
    // What the writer makes, the reader takes whole.
    const auto back = entities::acis::SabReader::read_with_consumed(*sab);
    fuzz::fuzz_check(back.has_value() && back->consumed == sab->size());
  }
  entities::AcisData a;
  a.sat_text = std::move(text);
  (void)a.geometry_centre();
  (void)a.placement_origin();
  a.apply_transform(Matrix4::translation({1.0, 2.0, 3.0}) * Matrix4::scaling({2.0, 2.0, 2.0}));
  (void)entities::AcisData::strip_sat_terminator(a.sat_text);
  return 0;
}
