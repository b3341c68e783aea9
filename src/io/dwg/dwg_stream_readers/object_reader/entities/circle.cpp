/*
 * Reads a circle body in stored order; thickness and normal go through bt and be, not bd and bd3.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

CircleBody read_circle(DwgMergedReader& r) {
  using namespace fields;
  CircleBody out;
  out.center = bd3(r);
  out.radius = bd(r);
  out.thickness = bt(r);
  out.normal = be(r);
  return out;
}

}  // namespace drevanto::io::dwg
