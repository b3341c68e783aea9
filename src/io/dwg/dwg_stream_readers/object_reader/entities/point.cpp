/*
 * Decodes a point body as one fixed run of fields without version branches; the statement order is
 * the layout.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

PointBody read_point(DwgMergedReader& r) {
  using namespace fields;
  PointBody out;
  out.point = bd3(r);
  out.thickness = bt(r);
  out.normal = be(r);
  out.x_axis_angle = bd(r);
  return out;
}

}  // namespace drevanto::io::dwg
