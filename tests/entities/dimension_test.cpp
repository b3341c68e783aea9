/*
 * Checks what dimensions measure, on small figures whose answers can be worked out by hand. A
 * dimension has two values: measurement() computes from the current points, while base.measurement
 * holds what make or refresh_measurement stored, so editing a field leaves the stored one behind.
 * Angular kinds answer in degrees, whereas rotation and the arc's start and end angles are in
 * radians. Degenerate or non-finite input is expected to give 0, a plain fallback angle or an
 * empty optional.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "entities/dimension.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

using std::numbers::pi;

TEST(DimensionMeasurement, ConstructorsStoreTheDistance) {
  const auto aligned = DimensionAligned::make({0, 0, 0}, {3, 4, 0});
  EXPECT_EQ(aligned.base.measurement, 5.0);
  EXPECT_EQ(aligned.base.dimension_type, 1);
  EXPECT_EQ(aligned.measurement(), 5.0);

  // The linear kind stores the full distance of 5, but measurement() projects it on the direction
  // given by rotation: 3 along X, and 4 once rotation is a quarter turn.
  auto linear = DimensionLinear::make({0, 0, 0}, {3, 4, 0});
  EXPECT_EQ(linear.base.measurement, 5.0);
  EXPECT_NEAR(linear.measurement(), 3.0, 1e-12);
  linear.rotation = pi / 2;
  EXPECT_NEAR(linear.measurement(), 4.0, 1e-12);

  const auto radius = DimensionRadius::make({1, 1, 0}, {4, 5, 0});
  const auto diameter = DimensionDiameter::make({1, 1, 0}, {4, 5, 0});
  EXPECT_EQ(radius.base.measurement, diameter.base.measurement);
  // The two kinds use definition_point differently: the radius keeps the first argument of make
  // there, the diameter the second.
  EXPECT_EQ(radius.definition_point, (Vector3{1, 1, 0}));
  EXPECT_EQ(diameter.definition_point, (Vector3{4, 5, 0}));
  EXPECT_EQ(diameter.base.definition_point, (Vector3{4, 5, 0}));
  EXPECT_EQ(radius.measurement(), 5.0);
}

TEST(DimensionMeasurement, LinearWithNonFiniteProjectionMeasuresZero) {
  // A NaN or infinite projection must not reach the caller, so the result falls to 0.
  auto linear = DimensionLinear::make({0, 0, 0}, {NAN, 0, 0});
  EXPECT_EQ(linear.measurement(), 0.0);
  linear.second_point = {INFINITY, 0, 0};
  EXPECT_EQ(linear.measurement(), 0.0);
}

TEST(DimensionMeasurement, OrdinateFollowsItsAxis) {
  // The last argument picks the axis: true measures x, here 2, and false measures y, here 5.
  auto x = DimensionOrdinate::make({2, 5, 0}, {}, true);
  EXPECT_NEAR(x.base.measurement, 2.0, 1e-12);
  auto y = DimensionOrdinate::make({2, 5, 0}, {}, false);
  EXPECT_NEAR(y.base.measurement, 5.0, 1e-12);
  // A horizontal direction of 90 degrees swaps the roles.
  y.base.horizontal_direction = pi / 2;
  EXPECT_NEAR(y.measurement(), 2.0, 1e-12);
  // Clearing the stored value first proves that refresh_measurement writes it again.
  y.base.measurement = 0;
  y.refresh_measurement();
  EXPECT_NEAR(y.base.measurement, 2.0, 1e-12);
}

// Puts the vertex at the origin; the third argument becomes definition_point, whose position picks
// the sector to measure.
DimensionAngular3Pt three_point(const Vector3& first, const Vector3& second, const Vector3& arc) {
  DimensionAngular3Pt d;
  d.vertex = {0, 0, 0};
  d.first_point = first;
  d.second_point = second;
  d.definition_point = arc;
  return d;
}

// The two leg lines, extended through the vertex, cut the plane into four sectors, and opposite
// ones are equally wide. Legs at 0 and 45 degrees therefore give 45 or 180 - 45 = 135.
TEST(DimensionMeasurement, ThreePointAngleTakesTheSectorOfTheArcPoint) {
  struct Case {
    Vector3 first, second, arc;
    double degrees;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 90},     // between the legs
      {{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}, 90},   // the opposite sector
      {{1, 0, 0}, {1, 1, 0}, {2, 0.5, 0}, 45},   // narrow sector
      {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 135},    // neighbouring sector
      {{1, 0, 0}, {1, 1, 0}, {0, -1, 0}, 135},   // the other neighbour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const auto d = three_point(c.first, c.second, c.arc);
    EXPECT_NEAR(d.measurement(), c.degrees, 1e-9);
  }
}

TEST(DimensionMeasurement, DegenerateLegMeasuresZero) {
  // A leg of length 1e-17 is too short to give a direction.
  const auto d = three_point({1e-17, 0, 0}, {0, 1, 0}, {1, 1, 0});
  EXPECT_EQ(d.measurement(), 0.0);
}

TEST(DimensionMeasurement, ThreePointFallsBackToTheLegAngleWithoutAnArcPoint) {
  // The arc point on the vertex gives no sector: the plain angle between the legs.
  const auto d = three_point({1, 0, 0}, {1, 1, 0}, {0, 0, 0});
  EXPECT_NEAR(d.measurement(), 45.0, 1e-9);
}

// The second line runs from second_line_start to definition_point, and arc_point picks the sector
// around the crossing. With lines at 0 and 45 degrees, (3, 1) lies inside the narrow sector and
// (-1, 1) in the neighbouring one of 135.
TEST(DimensionMeasurement, TwoLineAngle) {
  DimensionAngular2Ln d;
  d.first_line_start = {1, 0, 0};
  d.first_line_end = {2, 0, 0};
  d.second_line_start = {0, 1, 0};
  d.definition_point = {0, 2, 0};
  d.arc_point = {1, 1, 0};
  EXPECT_NEAR(d.measurement(), 90.0, 1e-9);
  // Narrow sector between a line along X and one at 45 degrees.
  d.second_line_start = {1, 1, 0};
  d.definition_point = {2, 2, 0};
  d.arc_point = {3, 1, 0};
  EXPECT_NEAR(d.measurement(), 45.0, 1e-9);
  d.arc_point = {-1, 1, 0};
  EXPECT_NEAR(d.measurement(), 135.0, 1e-9);
}

// Parallel lines have no crossing and so no sectors. Turning the second line round changes the
// answer from 0 to 180 with the same arc point.
TEST(DimensionMeasurement, ParallelLinesFallBackToTheDirectionAngle) {
  DimensionAngular2Ln d;
  d.first_line_start = {0, 0, 0};
  d.first_line_end = {1, 0, 0};
  d.second_line_start = {0, 1, 0};
  d.definition_point = {1, 1, 0};
  d.arc_point = {5, 5, 0};
  EXPECT_NEAR(d.measurement(), 0.0, 1e-9);
  d.definition_point = {-1, 1, 0};
  EXPECT_NEAR(d.measurement(), 180.0, 1e-9);
}

TEST(DimensionMeasurement, ArcLength) {
  DimensionArcLength d;
  // The radius is 2, so a full turn is 2 * 2pi = 4pi.
  d.start_angle = 0;
  d.end_angle = 2 * pi;
  d.first_point = {2, 0, 0};
  EXPECT_NEAR(d.measurement(), 4 * pi, 1e-12);
  // Equal angles give no sweep, so the angle comes from the two points: a quarter turn at radius 2
  // is pi.
  d.end_angle = 0;
  d.second_point = {0, 2, 0};
  EXPECT_NEAR(d.measurement(), pi, 1e-12);
  // A negative sweep wraps: from 3pi/2 to pi/2 is half a turn.
  d.start_angle = 1.5 * pi;
  d.end_angle = 0.5 * pi;
  EXPECT_NEAR(d.measurement(), 2 * pi, 1e-12);
}

TEST(DimensionMeasurement, LargeRadialIsTheChordDistance) {
  DimensionLargeRadial d;
  d.definition_point = {1, 0, 0};
  d.chord_point = {1, 0, 2};
  EXPECT_EQ(d.measurement(), 2.0);
}

TEST(AngularSector, NaNInputHasNoSector) {
  // One NaN coordinate is enough to yield no width instead of a NaN.
  EXPECT_FALSE(angular_sector_width({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 1, 0}, {0, 0, 1}).has_value());
  // Parallel legs and no usable normal: no plane.
  EXPECT_FALSE(angular_sector_width({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 0}).has_value());
}

}  // namespace
}  // namespace drevanto::entities
