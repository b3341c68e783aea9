/*
 * Places the clip boundary in the drawing by scaling each point, then rotating it, then moving it
 * to the insertion point, whose z every result takes.
 */
#include "entities/underlay.hpp"

#include <cmath>

namespace drevanto::entities {

std::vector<Vector3> Underlay::world_clip_boundary() const {
  const double c = std::cos(rotation);
  const double s = std::sin(rotation);
  std::vector<Vector3> out;
  out.reserve(clip_boundary.size());
  for (const auto& v : clip_boundary) {
    const double x = v.x * scale.x;
    const double y = v.y * scale.y;
    // With scale 2, a quarter turn and the point (1, 0), this adds (0, 2) to the insertion point.
    out.push_back({insertion_point.x + (x * c - y * s), insertion_point.y + (x * s + y * c), insertion_point.z});
  }
  return out;
}

std::string_view Underlay::type_name() const {
  switch (underlay_kind) {
    case kUnderlayDwf: return "DWFUNDERLAY";
    case kUnderlayDgn: return "DGNUNDERLAY";
    default: return "PDFUNDERLAY";
  }
}

}  // namespace drevanto::entities
