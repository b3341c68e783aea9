#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

// Everything of INSERT up to the owned-object count; MINSERT stores its grid right after it.
void read_insert_main(DwgMergedReader& r, DwgVersion version, InsertBody& out) {
  using namespace fields;
  out.insert_point = bd3(r);
  if (version <= DwgVersion::AC12) {
    out.scale = bd3(r);
  } else {
    switch (bb(r)) {
      case 3: out.scale = {1.0, 1.0, 1.0}; break;
      case 2: {
        const double x = rd(r);
        out.scale = {x, x, x};
        break;
      }
      case 1: {
        const double y = dd(r, 1.0);
        out.scale = {1.0, y, dd(r, 1.0)};
        break;
      }
      default: {
        const double x = rd(r);
        const double y = dd(r, x);
        out.scale = {x, y, dd(r, x)};
        break;
      }
    }
  }
  out.rotation = bd(r);
  out.normal = bd3(r);
  out.has_attributes = b(r);
  // From R2004 an insert with attributes counts its owned records here, ahead of a MINSERT grid.
  if (version >= DwgVersion::AC18 && out.has_attributes) out.owned_object_count = bl(r);
}

}  // namespace

InsertBody read_insert(DwgMergedReader& r, DwgVersion version) {
  InsertBody out;
  read_insert_main(r, version, out);
  out.block_handle = fields::h(r);
  return out;
}

MInsertBody read_minsert(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  MInsertBody out;
  read_insert_main(r, version, out.insert);
  out.column_count = bs(r);
  out.row_count = bs(r);
  out.column_spacing = bd(r);
  out.row_spacing = bd(r);
  out.insert.block_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
