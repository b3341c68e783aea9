/*
 * Fills the symbol's summary fields from its point list, so it must run again after the points
 * change.
 */
#include "entities/section_symbol.hpp"

namespace drevanto::entities {

void SectionSymbol::derive_from_points() {
  label.clear();
  // The first non-empty label wins, whichever point carries it.
  for (const auto& p : points)
    if (!p.label.empty()) {
      label = p.label;
      break;
    }
  if (points.empty()) return;
  first_position = {points.front().position.x, points.front().position.y};
  last_position = {points.back().position.x, points.back().position.y};
  first_offset_y = points.front().end_point.y;
  last_offset_y = points.back().end_point.y;
}

}  // namespace drevanto::entities
