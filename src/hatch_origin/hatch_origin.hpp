#pragma once
#include <optional>

#include "entities/hatch.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The pattern origin of a hatch is the first point (group 1010) at brace depth 0 of the first
// extended-data record of the application "ACAD" (matched byte for byte). A non-finite stored
// point reads as absent.
std::optional<Vector2> hatch_stored_pattern_origin(const Hatch& hatch);

// Stores (x, y, 0) as the pattern origin, replacing the stored point or appending one (and the
// "ACAD" record when missing). False, with nothing changed, for a non-finite x or y.
bool hatch_record_pattern_origin(Hatch& hatch, double x, double y);

// Moves every pattern line by the difference from the stored origin (or (0, 0)) to (x, y), then
// records (x, y). False, with nothing changed, when any value would leave the finite range.
bool hatch_set_pattern_origin(Hatch& hatch, double x, double y);

}  // namespace drevanto::entities
