#pragma once
#include <span>
#include <vector>

#include "types/geometry.hpp"

namespace drevanto::entities {

// The result of `interpolate_fit_points`; kept by the caller between splines so that its lists
// keep their room.
struct CubicFit {
  std::vector<double> knots;
  std::vector<Vector3> control_points;
  // The eliminated upper diagonal of the banded solve.
  std::vector<double> scratch;
};

// The clamped cubic through `fit_points`, on cumulative chord-length knots: the curve the CAD
// program saves for a fit-point spline of fit tolerance 0. A tangent of all zero components means
// none was given; that end gets a zero second derivative instead. False, with `out` emptied, when
// there are fewer than two points, two neighbours coincide, or a value is not finite.
[[nodiscard]] bool interpolate_fit_points(std::span<const Vector3> fit_points, const Vector3& start_tangent,
                                          const Vector3& end_tangent, CubicFit& out);

// True when the points lie in one plane (within 1e-10 of their spread); points on one line do.
[[nodiscard]] bool points_planar(std::span<const Vector3> points);

}  // namespace drevanto::entities
