/*
 * Decodes a line body, either as two full points up to AC12 or as x, y and z pairs whose end value
 * is coded against the start value.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

LineBody read_line(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  LineBody out;
  if (version <= DwgVersion::AC12) {
    out.start = bd3(r);
    out.end = bd3(r);
  } else {
    const bool z_are_zero = b(r);
    out.start.x = rd(r);
    out.end.x = dd(r, out.start.x);
    out.start.y = rd(r);
    out.end.y = dd(r, out.start.y);
    // With the flag set, no z is read and both keep their initial value.
    if (!z_are_zero) {
      out.start.z = rd(r);
      out.end.z = dd(r, out.start.z);
    }
  }
  out.thickness = bt(r);
  out.normal = be(r);
  return out;
}

}  // namespace drevanto::io::dwg
