/*
 * Reads a face's corners and edge flags; releases up to AC12 store both in full, later ones
 * shorten them with flag bits and defaulted values.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

Face3dBody read_face3d(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  Face3dBody out;
  if (version <= DwgVersion::AC12) {
    for (Vector3& c : out.corners) c = bd3(r);
    out.invisible_edges = bs(r);
    return out;
  }
  const bool has_no_flags = b(r);
  const bool z_is_zero = b(r);
  Vector3& first = out.corners[0];
  first.x = rd(r);
  first.y = rd(r);
  if (!z_is_zero) first.z = rd(r);
  // Each later corner defaults to the one before it.
  for (std::size_t i = 1; i < out.corners.size(); ++i) {
    const Vector3& prev = out.corners[i - 1];
    Vector3& c = out.corners[i];
    c.x = dd(r, prev.x);
    c.y = dd(r, prev.y);
    c.z = dd(r, prev.z);
  }
  // The bit is inverted: when it is set no word is stored, and reading one anyway would misplace
  // whatever follows.
  if (!has_no_flags) out.invisible_edges = bs(r);
  return out;
}

}  // namespace drevanto::io::dwg
