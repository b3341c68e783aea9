/*
 * Reads an arc body in stored order: the fields of a circle first, then the start angle and the
 * end angle.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

ArcBody read_arc(DwgMergedReader& r) {
  using namespace fields;
  ArcBody out;
  out.center = bd3(r);
  out.radius = bd(r);
  out.thickness = bt(r);
  out.normal = be(r);
  out.start_angle = bd(r);
  out.end_angle = bd(r);
  return out;
}

}  // namespace drevanto::io::dwg
