// The SAB reader, then what a modeler entity's binary data goes through after it: the measure
// the DWG record reader takes, the SAT writer (DXF output) and reader, the SAB writer, and the
// transform a block insert applies.
#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "entities/acis_data.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace drevanto;
  const std::span<const std::uint8_t> bytes(data, size);
  auto read = entities::acis::SabReader::read_with_consumed(bytes);
  const auto measured = entities::acis::SabReader::measure(bytes);
  fuzz::fuzz_check(read.has_value() == measured.has_value());
  if (!read) return 0;
  fuzz::fuzz_check(read->consumed == *measured && read->consumed <= size);
  (void)read->document.placement();
  (void)entities::acis::SatParser::parse(entities::acis::SatWriter::write(read->document));
  if (const auto sab = entities::acis::SabWriter::write(read->document)) {
    const auto back = entities::acis::SabReader::read_with_consumed(*sab);
    fuzz::fuzz_check(back.has_value() && back->consumed == sab->size());
  }
  entities::AcisData a;
  a.sab_data.assign(bytes.begin(), bytes.end());
  a.is_sab = true;
  a.version = 2;
  (void)a.geometry_centre();
  (void)a.placement_origin();
  (void)a.sab_for_save();
  a.apply_transform(Matrix4::translation({1.0, 2.0, 3.0}));
  return 0;
}
