/*
 * Forwards the pattern-origin calls to the hatch_origin functions, and converts elliptic-edge
 * angles to degrees in place, with a flag recording the unit.
 */
#include "entities/hatch.hpp"

#include "hatch_origin/hatch_origin.hpp"

namespace drevanto::entities {

std::optional<Vector2> Hatch::stored_pattern_origin() const { return hatch_stored_pattern_origin(*this); }
bool Hatch::record_pattern_origin(double x, double y) { return hatch_record_pattern_origin(*this, x, y); }
bool Hatch::set_pattern_origin(double x, double y) { return hatch_set_pattern_origin(*this, x, y); }

void Hatch::elliptic_edge_angles_to_degrees() {
  // Without this guard a second call would multiply again, turning 180 into about 10313.
  if (elliptic_angles_in_degrees) return;
  // The same factor the driver uses for POINT angles.
  constexpr double kToDegrees = 57.29577951308232;
  // One flag covers both lists, so they must be converted together.
  for (auto* paths : {&boundary_paths, &mpolygon_paths})
    for (auto& path : *paths)
      for (auto& edge : path.edges)
        if (auto* arc = std::get_if<EllipticArcEdge>(&edge)) {
          arc->start_angle *= kToDegrees;
          arc->end_angle *= kToDegrees;
        }
  elliptic_angles_in_degrees = true;
}

}  // namespace drevanto::entities
