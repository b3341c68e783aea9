/*
 * Decodes the body of a four-cornered filled area, whose corners are stored as 2D points with one
 * elevation for all.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// SOLID and TRACE share one layout.
SolidBody read_solid(DwgMergedReader& r) {
  using namespace fields;
  SolidBody out;
  out.thickness = bt(r);
  out.elevation = bd(r);
  for (Vector2& c : out.corners) c = rd2(r);
  out.normal = be(r);
  return out;
}

}  // namespace drevanto::io::dwg
