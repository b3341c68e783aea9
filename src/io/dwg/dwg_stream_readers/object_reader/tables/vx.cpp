/*
 * Reads the VX control object, a counted list of handles, and its table records, each as a
 * straight run of fields in stored order.
 */
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

VxControlBody read_vx_control(DwgMergedReader& r) {
  using namespace fields;
  VxControlBody out;
  std::int32_t count = 0;
  switch (bb(r)) {
    case 3: count = 256; break;
    case 1: count = rc(r); break;
    case 0: {
      const std::uint8_t lo = rc(r);
      const std::uint8_t hi = rc(r);
      // Low byte first: 0x2C then 0x01 gives 300. A set top bit, which means a negative 16-bit
      // value, counts as 0.
      count = (hi & 0x80) ? 0 : (lo | (hi << 8));
      break;
    }
    default: break;
  }
  out.entry_count = static_cast<std::int16_t>(count);
  // A reader error ends the loop, so entries can be shorter than entry_count.
  for (std::int32_t i = 0; i < count && !r.any_error(); ++i) out.entries.push_back(h(r));
  return out;
}

VxTableRecordBody read_vx_table_record(DwgMergedReader& r) {
  using namespace fields;
  VxTableRecordBody out;
  out.name = t(r);
  out.flag_64 = b(r);
  out.xref_index_256 = bs(r) == 256;
  out.xref_dependent = b(r);
  out.is_on = b(r);
  out.xref_block_handle = h(r);
  out.viewport_handle = h(r);
  out.previous_vx_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
