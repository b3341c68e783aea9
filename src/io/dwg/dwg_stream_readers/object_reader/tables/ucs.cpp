/*
 * Decodes a UCS record by pulling fields from one reader in stored order, so a read moved or
 * skipped shifts those after it.
 */
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

UcsBody read_ucs(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  UcsBody out;
  out.name = t(r);
  out.flags = read_table_entry_flags(r, version);
  out.origin = bd3(r);
  out.x_direction = bd3(r);
  out.y_direction = bd3(r);
  const bool r2000_plus = version >= DwgVersion::AC15;
  if (r2000_plus) {
    out.elevation = bd(r);
    out.orthographic_view_type = bs(r);
    out.orthographic_type = bs(r);
  }
  // Read for every version, and ahead of the two handles that only AC15 and later carry.
  out.xref_block_handle = h(r);
  if (r2000_plus) {
    out.base_ucs_handle = h(r);
    out.named_ucs_handle = h(r);
  }
  return out;
}

}  // namespace drevanto::io::dwg
