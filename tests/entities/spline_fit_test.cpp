/*
 * Checks the cubic fit through given points against facts that hold for the curve itself: it
 * passes through the points, starts and ends as asked, and reproduces straight lines. Knots follow
 * the running chord length, so the parameter of a point is its distance along the polygon. A local
 * evaluator computes position and derivatives from the returned knots and control points,
 * independently of the fit. Further tests cover rejected input, reuse of a result object and the
 * separate planarity check.
 */
#include "entities/spline_fit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

// The curve and its first two derivatives at u, by de Boor's recursion on the derivative
// control points (written apart from the routine under test).
std::array<Vector3, 3> evaluate(const CubicFit& f, double u) {
  // Needs at least four control points, with u inside the knot range; the unsigned index
  // arithmetic below relies on it.
  const std::vector<double>& t = f.knots;
  const std::size_t m = f.control_points.size();
  std::array<Vector3, 3> out{};
  for (int order = 0; order < 3; ++order) {
    // Control points of the `order`-th derivative, degree 3 - order, knots t[order..].
    std::vector<Vector3> p = f.control_points;
    // Each pass differentiates once in place. p[i] reads p[i + 1] before that is overwritten, and
    // one entry fewer is valid afterwards, hence size - d in the bound.
    for (int d = 0; d < order; ++d) {
      const int deg = 3 - d;
      for (std::size_t i = 0; i + 1 < p.size() - static_cast<std::size_t>(d); ++i) {
        const std::size_t at = i + static_cast<std::size_t>(d);
        const double span = t[at + static_cast<std::size_t>(deg) + 1] - t[at + 1];
        // For knots 0 0 0 0 5 5 5 5 and first two points (1, 1, 1) and (2, 7/3, 1), the first
        // derivative point is (1, 4/3, 0) * 3 / 5 = (0.6, 0.8, 0), of unit length. A zero span
        // from repeated knots gives a zero vector instead of a division by zero.
        p[i] = span > 0 ? (p[i + 1] - p[i]) * (deg / span) : Vector3{};
      }
    }
    const int deg = 3 - order;
    const std::size_t count = m - static_cast<std::size_t>(order);
    // Each derivative drops one knot at the front, so its own knot i is t[off + i].
    const std::size_t off = static_cast<std::size_t>(order);
    // The span holding u (the last one for u at the end).
    std::size_t k = static_cast<std::size_t>(deg);
    while (k + 1 < count && t[off + k + 1] <= u) ++k;
    // Only the deg + 1 control points from k - deg to k affect the curve on this span.
    std::vector<Vector3> d(p.begin() + static_cast<std::ptrdiff_t>(k - static_cast<std::size_t>(deg)),
                           p.begin() + static_cast<std::ptrdiff_t>(k + 1));
    for (int r = 1; r <= deg; ++r)
      for (int j = deg; j >= r; --j) {
        // j runs downwards, so d[j - 1] still holds the previous round's value when d[j] is
        // blended from it.
        const std::size_t i = k - static_cast<std::size_t>(deg) + static_cast<std::size_t>(j);
        const double lo = t[off + i];
        const double hi = t[off + i + static_cast<std::size_t>(deg) + 1 - static_cast<std::size_t>(r)];
        const double a = hi > lo ? (u - lo) / (hi - lo) : 0.0;
        d[static_cast<std::size_t>(j)] = d[static_cast<std::size_t>(j) - 1] * (1 - a) + d[static_cast<std::size_t>(j)] * a;
      }
    out[static_cast<std::size_t>(order)] = d[static_cast<std::size_t>(deg)];
  }
  return out;
}

void expect_near(const Vector3& a, const Vector3& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(SplineFit, PointsOnALineGiveTheLineAtGrevillePoints) {
  // Unequal steps along one direction: the straight line parametrised by chord length is a cubic
  // the fit must reproduce exactly, with unit speed, whether the ends take tangents or not.
  const Vector3 dir = Vector3{1, 2, 2} * (1.0 / 3.0);
  // dir has length 1, so the factors 0, 1, 3, 3.5 and 6 are the chord lengths themselves and
  // reappear as knots.
  const std::vector<Vector3> q = {dir * 0.0, dir * 1.0, dir * 3.0, dir * 3.5, dir * 6.0};
  for (const bool tangents : {true, false}) {
    SCOPED_TRACE(tangents ? "tangents" : "natural ends");
    CubicFit f;
    // A zero vector means no tangent is given at that end.
    ASSERT_TRUE(interpolate_fit_points(q, tangents ? dir : Vector3{}, tangents ? dir : Vector3{}, f));
    const std::vector<double> knots = {0, 0, 0, 0, 1, 3, 3.5, 6, 6, 6, 6};
    ASSERT_EQ(f.knots.size(), knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(f.knots[i], knots[i], 1e-14);
    ASSERT_EQ(f.control_points.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
      // A spline with its control points at these knot averages is the line itself. For i = 2 that
      // is (0 + 1 + 3) / 3 = 4/3 along dir.
      const double greville = (f.knots[i + 1] + f.knots[i + 2] + f.knots[i + 3]) / 3.0;
      expect_near(f.control_points[i], dir * greville, 1e-12);
    }
  }
}

TEST(SplineFit, CurvePassesThroughThePointsWithTheEndConditions) {
  const std::vector<Vector3> q = {{0, 0, 0}, {3, 4, 0}, {3, 10, 2}, {-1, 7, 5}, {-1, 6, 5}, {8, 1, -2}};
  const Vector3 start = Vector3{1, 1, 0}.normalize();
  const Vector3 end{0, -2, 0};  // not unit: the direction counts, the curve leaves at unit speed
  struct Case {
    const char* name;
    Vector3 start, end;
  };
  // The four cases mix the end conditions, since each end is chosen on its own.
  for (const Case& c : {Case{"both tangents", start, end}, Case{"start only", start, {}}, Case{"end only", {}, end},
                        Case{"natural", {}, {}}}) {
    SCOPED_TRACE(c.name);
    CubicFit f;
    ASSERT_TRUE(interpolate_fit_points(q, c.start, c.end, f));
    ASSERT_EQ(f.control_points.size(), q.size() + 2);
    ASSERT_EQ(f.knots.size(), q.size() + 6);
    double length = 0;
    for (std::size_t k = 0; k < q.size(); ++k) {
      if (k > 0) length += (q[k] - q[k - 1]).length();
      // The start knot is repeated four times, so point k sits at knot k + 3. The first chord (3,
      // 4, 0) makes knots[4] equal to 5.
      EXPECT_DOUBLE_EQ(f.knots[k + 3], length);
      expect_near(evaluate(f, length)[0], q[k], 1e-9);
    }
    const auto at_start = evaluate(f, 0.0);
    const auto at_end = evaluate(f, length);
    if (c.start == Vector3{}) {
      // An end without a tangent is natural: its second derivative vanishes.
      expect_near(at_start[2], {}, 1e-9);
    } else {
      expect_near(at_start[1], c.start.normalize(), 1e-12);
    }
    if (c.end == Vector3{}) {
      expect_near(at_end[2], {}, 1e-9);
    } else {
      // The derivative is compared with the normalised tangent: (0, -2, 0) must give (0, -1, 0),
      // not speed 2.
      expect_near(at_end[1], c.end.normalize(), 1e-12);
    }
  }
}

TEST(SplineFit, TwoPointsWithoutTangentsGiveTheSegment) {
  CubicFit f;
  ASSERT_TRUE(interpolate_fit_points(std::vector<Vector3>{{1, 1, 1}, {4, 5, 1}}, {}, {}, f));
  // The chord (3, 4, 0) has length 5. With no interior knot, the four control points divide the
  // segment into thirds.
  EXPECT_EQ(f.knots, (std::vector<double>{0, 0, 0, 0, 5, 5, 5, 5}));
  ASSERT_EQ(f.control_points.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    expect_near(f.control_points[i], Vector3{1, 1, 1} + Vector3{3, 4, 0} * (i / 3.0), 1e-12);
}

TEST(SplineFit, DegenerateInputFailsAndLeavesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    Vector3 start;
  };
  // Knots must strictly increase and stay finite. 1e17 + 1 rounds back to 1e17, so two distinct
  // points would share a knot; the chord of 2e308 exceeds the largest double and becomes infinite.
  const std::vector<Case> cases = {
      {"no points", {}, {}},
      {"one point", {{1, 2, 3}}, {}},
      {"coincident neighbours", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {}},
      {"all in one place", {{5, 5, 5}, {5, 5, 5}}, {}},
      {"chord lost in the running length", {{0, 0, 0}, {1e17, 0, 0}, {1e17, 1, 0}}, {}},
      {"NaN coordinate", {{0, 0, 0}, {1, nan, 0}, {2, 0, 0}}, {}},
      {"infinite coordinate", {{0, 0, 0}, {inf, 0, 0}}, {}},
      {"overflowing chord", {{-1e308, 0, 0}, {1e308, 0, 0}}, {}},
      {"NaN tangent", {{0, 0, 0}, {1, 0, 0}}, {nan, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubicFit f;
    // A previous spline's result must not survive a failure.
    ASSERT_TRUE(interpolate_fit_points(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 2, 0}}, {}, {}, f));
    EXPECT_FALSE(interpolate_fit_points(c.points, c.start, {}, f));
    EXPECT_TRUE(f.knots.empty());
    EXPECT_TRUE(f.control_points.empty());
  }
}

TEST(SplineFit, ReusedResultMatchesAFreshOne) {
  const std::vector<Vector3> small = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  const std::vector<Vector3> large = {{0, 0, 0}, {1, 3, 0}, {4, 3, 1}, {6, 0, 0}, {9, 2, 0}, {9, 7, 0}};
  CubicFit reused;
  ASSERT_TRUE(interpolate_fit_points(large, {1, 0, 0}, {}, reused));
  // Going from six points to three shrinks the result from 12 knots to 9 and from 8 control points
  // to 5, so leftovers would show. The end conditions change as well.
  ASSERT_TRUE(interpolate_fit_points(small, {}, {0, -1, 0}, reused));
  CubicFit fresh;
  ASSERT_TRUE(interpolate_fit_points(small, {}, {0, -1, 0}, fresh));
  // Exact comparison is intended: the same input must give the same bits whatever the object held
  // before.
  EXPECT_EQ(reused.knots, fresh.knots);
  EXPECT_EQ(reused.control_points, fresh.control_points);
}

TEST(SplineFit, PlanarPoints) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    bool planar;
  };
  // In the tilted case the offsets from the first point satisfy z = x + y, as in (2, 3, 5). Points
  // on one line fix no single plane but still count as planar, while NaN must give false, although
  // comparisons with it never report a deviation.
  const std::vector<Case> cases = {
      {"flat", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 0}, {-3, 1, 0}}, true},
      {"tilted plane far from the origin",
       {{1e6, 1e6, 1e6}, {1e6 + 1, 1e6, 1e6 + 1}, {1e6, 1e6 + 1, 1e6 + 1}, {1e6 + 2, 1e6 + 3, 1e6 + 5}},
       true},
      {"one line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}}, true},
      {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 0, 7}}, true},
      {"one point off", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.001}}, false},
      {"NaN", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, std::numeric_limits<double>::quiet_NaN(), 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(points_planar(c.points), c.planar);
  }
}

}  // namespace
}  // namespace drevanto::entities::DREVANTO_TEST_FILE_ID
