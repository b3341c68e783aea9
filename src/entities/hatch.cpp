#include "entities/hatch.hpp"

#include "hatch_origin/hatch_origin.hpp"

namespace drevanto::entities {

std::optional<Vector2> Hatch::stored_pattern_origin() const { return hatch_stored_pattern_origin(*this); }
bool Hatch::record_pattern_origin(double x, double y) { return hatch_record_pattern_origin(*this, x, y); }
bool Hatch::set_pattern_origin(double x, double y) { return hatch_set_pattern_origin(*this, x, y); }

}  // namespace drevanto::entities
