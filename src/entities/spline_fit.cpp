#include "entities/spline_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace drevanto::entities {
namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool given(const Vector3& t) { return t.x != 0.0 || t.y != 0.0 || t.z != 0.0; }

// One row of the banded system: sub * P[i-1] + diag * P[i] + super * P[i+1] = rhs.
struct Row {
  double sub = 0.0;
  double diag = 1.0;
  double super = 0.0;
  Vector3 rhs;
};

// Rows 0 and m-1 pin the ends to the first and last fit point; rows 1 and m-2 hold the end
// conditions; the rows between place the curve on the inner fit points at their knots.
Row row_at(std::size_t i, std::size_t m, std::span<const double> t, std::span<const Vector3> q,
           const Vector3& d0, const Vector3& d1) {
  if (i == 0) return {.rhs = q.front()};
  if (i == m - 1) return {.rhs = q.back()};
  if (i == 1) {
    // C'(start) = 3 (P1 - P0) / (t4 - t1); C''(start) = 0 when (P2 - P1) / (t5 - t2) equals that.
    const double a = t[4] - t[1];
    if (given(d0)) return {.rhs = q.front() + d0 * (a / 3.0)};
    const double b = t[5] - t[2];
    return {.sub = -b, .diag = a + b, .super = -a, .rhs = {}};
  }
  if (i == m - 2) {
    const double c = t[m + 2] - t[m - 1];
    if (given(d1)) return {.rhs = q.back() - d1 * (c / 3.0)};
    const double d = t[m + 1] - t[m - 2];
    return {.sub = -c, .diag = c + d, .super = -d, .rhs = {}};
  }
  // Fit point k = i - 1 sits at the simple knot t[j], j = k + 3, where only the basis functions
  // of control points k, k + 1 and k + 2 are not zero.
  const std::size_t j = i + 2;
  const double left = t[j] - t[j - 1];
  const double right = t[j + 1] - t[j];
  const double sub = right * right / ((t[j + 1] - t[j - 2]) * (t[j + 1] - t[j - 1]));
  const double super = left * left / ((t[j + 2] - t[j - 1]) * (t[j + 1] - t[j - 1]));
  return {.sub = sub, .diag = 1.0 - sub - super, .super = super, .rhs = q[i - 1]};
}

}  // namespace

bool interpolate_fit_points(std::span<const Vector3> q, const Vector3& start_tangent, const Vector3& end_tangent,
                            CubicFit& out) {
  out.knots.clear();
  out.control_points.clear();
  auto fail = [&] {
    out.knots.clear();
    out.control_points.clear();
    return false;
  };
  if (q.size() < 2 || !finite(start_tangent) || !finite(end_tangent)) return false;
  const std::size_t n = q.size() - 1;
  const std::size_t m = n + 3;

  // Knots: four at 0, the running chord length at each inner fit point, four at the total.
  out.knots.reserve(m + 4);
  out.knots.insert(out.knots.end(), 4, 0.0);
  double length = 0.0;
  for (std::size_t k = 1; k <= n; ++k) {
    if (!finite(q[k]) || !finite(q[k - 1])) return fail();
    const double chord = (q[k] - q[k - 1]).length();
    const double next = length + chord;
    // A zero chord (or one too small to move the sum) would repeat a knot.
    if (!(chord > 0.0) || !(next > length) || !std::isfinite(next)) return fail();
    length = next;
    if (k < n) out.knots.push_back(length);
  }
  out.knots.insert(out.knots.end(), 4, length);

  const Vector3 d0 = start_tangent.normalize();
  const Vector3 d1 = end_tangent.normalize();
  const std::span<const double> t = out.knots;

  // Tridiagonal elimination: the control points hold the eliminated right-hand sides until the
  // back substitution turns them into the solution.
  out.control_points.resize(m);
  out.scratch.resize(m);
  double prev_super = 0.0;
  Vector3 prev_rhs;
  for (std::size_t i = 0; i < m; ++i) {
    const Row r = row_at(i, m, t, q, d0, d1);
    const double pivot = r.diag - r.sub * prev_super;
    if (!std::isfinite(pivot) || std::abs(pivot) < 1e-300) return fail();
    prev_super = r.super / pivot;
    prev_rhs = (r.rhs - prev_rhs * r.sub) * (1.0 / pivot);
    out.scratch[i] = prev_super;
    out.control_points[i] = prev_rhs;
  }
  for (std::size_t i = m - 1; i-- > 0;)
    out.control_points[i] = out.control_points[i] - out.control_points[i + 1] * out.scratch[i];
  for (const Vector3& p : out.control_points)
    if (!finite(p)) return fail();
  return true;
}

bool points_planar(std::span<const Vector3> points) {
  if (points.size() < 4) return true;
  // The normal of the closed polygon through the points (Newell), measured from the first point
  // so that far-off coordinates lose no digits.
  const Vector3 origin = points.front();
  Vector3 normal;
  double spread = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector3 a = points[i] - origin;
    const Vector3 b = points[(i + 1) % points.size()] - origin;
    normal = normal + Vector3::cross(a, b);
    spread = std::max(spread, a.length());
  }
  const double len = normal.length();
  if (!std::isfinite(len) || !std::isfinite(spread)) return false;
  if (len == 0.0 || spread == 0.0) return true;
  const Vector3 unit = normal * (1.0 / len);
  for (const Vector3& p : points)
    if (std::abs((p - origin).dot(unit)) > 1e-10 * spread) return false;
  return true;
}

}  // namespace drevanto::entities
