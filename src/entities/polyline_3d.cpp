/*
 * Converts between the seven booleans and the POLYLINE flag value, with the same bit for each in
 * both directions. Bits without a boolean are dropped: 11 read in comes back as 9.
 */
#include "entities/polyline_3d.hpp"

namespace drevanto::entities {

std::uint16_t Polyline3D::packed_flags() const {
  std::uint16_t v = 0;
  if (closed) v |= 1;
  if (spline_fit) v |= 4;
  if (is_3d) v |= 8;
  if (polygon_mesh) v |= 16;
  if (closed_n) v |= 32;
  if (polyface) v |= 64;
  if (linetype_generation) v |= 128;
  return v;
}

void Polyline3D::set_packed_flags(std::uint16_t value) {
  closed = (value & 1) != 0;
  spline_fit = (value & 4) != 0;
  is_3d = (value & 8) != 0;
  polygon_mesh = (value & 16) != 0;
  closed_n = (value & 32) != 0;
  polyface = (value & 64) != 0;
  linetype_generation = (value & 128) != 0;
}

}  // namespace drevanto::entities
