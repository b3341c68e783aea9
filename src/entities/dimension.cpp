/*
 * Computes the value a dimension shows from its geometry points. Dimension::measurement() switches
 * on the kind and uses that kind's formula; the angular kinds work in radians and become degrees
 * only there. The make functions store a first value in the base, which later changes to the
 * points do not update. Both angular kinds first look for the sector holding the arc point and
 * fall back to the plain angle between the legs.
 */
#include "entities/dimension.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace drevanto::entities {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// 2^-52: legs and axes at or below this are degenerate.
constexpr double kTiny = 2.220446049250313e-16;

double distance(const Vector3& a, const Vector3& b) { return (a - b).length(); }

// fmod into [0, 2pi).
double reduce_angle(double a) {
  double r = std::fmod(a, kTwoPi);
  // fmod keeps the sign of its first argument: -pi/2 stays negative and becomes 3pi/2 here.
  if (r < 0.0) r += kTwoPi;
  return r;
}

// The x and y of `d` in the OCS of `normal`.
std::array<double, 2> ocs_xy(const Vector3& d, const Vector3& normal) {
  const Matrix3 frame = Matrix3::arbitrary_axis(normal);
  return {frame.column(0).dot(d), frame.column(1).dot(d)};
}

double angle_between(const Vector3& u, const Vector3& v) {
  const double lu = u.length();
  const double lv = v.length();
  if (lu <= kTiny || lv <= kTiny) return 0.0;
  // Rounding can push the quotient just past 1, where acos would give NaN.
  return std::acos(std::clamp(u.dot(v) / (lu * lv), -1.0, 1.0));
}

}  // namespace

std::optional<double> angular_sector_width(const Vector3& vertex, const Vector3& first_leg, const Vector3& second_leg,
                                           const Vector3& arc_point, const Vector3& normal) {
  const Vector3 to_arc = arc_point - vertex;
  // Squared lengths are compared here, so a leg shorter than about 1.5e-8 already counts as
  // degenerate.
  if (first_leg.length_squared() <= kTiny || second_leg.length_squared() <= kTiny ||
      to_arc.length_squared() <= kTiny)
    return std::nullopt;

  Vector3 axis;
  const double n_len = normal.length();
  const double leg_max = std::max(first_leg.length(), second_leg.length());
  // The normal serves as axis only if both legs are perpendicular to it within a relative 1e-9.
  // Otherwise the legs span the plane themselves, which parallel legs cannot do.
  if (normal.length_squared() > kTiny && std::abs(first_leg.dot(normal)) <= leg_max * n_len * 1e-9 &&
      std::abs(second_leg.dot(normal)) <= leg_max * n_len * 1e-9) {
    axis = normal * (1.0 / n_len);
  } else {
    axis = Vector3::cross(first_leg, second_leg);
    if (axis.length_squared() <= kTiny) return std::nullopt;
    axis = axis.normalize();
  }

  const Vector3 e1 = first_leg * (1.0 / first_leg.length());
  const Vector3 e2 = Vector3::cross(axis, e1).normalize();
  const auto angle_of = [&](const Vector3& x) { return reduce_angle(std::atan2(x.dot(e2), x.dot(e1))); };

  const double a1 = angle_of(first_leg);
  const double a2 = angle_of(second_leg);
  // Each leg stands for a whole line, so its opposite direction is a boundary too. Legs at 0 and
  // 60 degrees give 0, 60, 180 and 240; an arc point at 100 lies between 60 and 180, so the width
  // is 120.
  std::array<double, 4> s = {a1, a2, reduce_angle(a1 + std::numbers::pi), reduce_angle(a2 + std::numbers::pi)};
  std::sort(s.begin(), s.end());
  const double a = angle_of(to_arc);

  const std::array<std::array<double, 2>, 4> intervals = {
      {{s[0], s[1]}, {s[1], s[2]}, {s[2], s[3]}, {s[3], s[0] + kTwoPi}}};
  for (const auto& [lo, hi] : intervals) {
    // The last interval wraps round, so an angle below an interval's start is also tried one turn
    // higher. The 1e-12 slack lets an arc point on a boundary match; the first match wins.
    const double value = (a + 1e-12 < lo) ? a + kTwoPi : a;
    if (lo - 1e-12 <= value && value <= hi + 1e-12) return std::clamp(hi - lo, 0.0, std::numbers::pi);
  }
  return std::nullopt;
}

DimensionAligned DimensionAligned::make(const Vector3& first_point, const Vector3& second_point) {
  DimensionAligned d;
  d.first_point = first_point;
  d.second_point = second_point;
  d.base.measurement = distance(first_point, second_point);
  return d;
}

DimensionLinear DimensionLinear::make(const Vector3& first_point, const Vector3& second_point) {
  DimensionLinear d;
  d.first_point = first_point;
  d.second_point = second_point;
  d.base.measurement = distance(first_point, second_point);
  return d;
}

double DimensionLinear::projected_length() const {
  const auto [x, y] = ocs_xy(second_point - first_point, base.normal);
  // Points 3 apart in x and 4 in y give 3 at rotation 0 and 4 at pi/2, while make stores 5.
  const double r = std::cos(rotation) * x + std::sin(rotation) * y;
  return std::isfinite(r) ? std::abs(r) : 0.0;
}

DimensionRadius DimensionRadius::make(const Vector3& center, const Vector3& chord_point) {
  DimensionRadius d;
  d.definition_point = center;
  d.chord_point = chord_point;
  d.base.measurement = distance(chord_point, center);
  return d;
}

DimensionDiameter DimensionDiameter::make(const Vector3& chord_point, const Vector3& definition_point) {
  DimensionDiameter d;
  d.chord_point = chord_point;
  d.definition_point = definition_point;
  // The struct and its base each hold a definition point; both are set, and the measurement reads
  // the struct's.
  d.base.definition_point = definition_point;
  d.base.measurement = distance(chord_point, definition_point);
  return d;
}

double DimensionAngular3Pt::measurement_radians() const {
  const Vector3 u = first_point - vertex;
  const Vector3 v = second_point - vertex;
  if (auto w = angular_sector_width(vertex, u, v, definition_point, base.normal)) return *w;
  return angle_between(u, v);
}

double DimensionAngular2Ln::measurement_radians() const {
  const Vector3 u = first_line_end - first_line_start;
  const Vector3 v = definition_point - second_line_start;
  const Vector3 n = Vector3::cross(u, v);
  const double nn = n.length_squared();
  // The squared cross product is compared with the squared lengths, so the test asks for a sine
  // above 1e-12 whatever the line lengths. Parallel lines, which would divide by nearly zero
  // below, take the fallback.
  if (nn > u.length_squared() * v.length_squared() * 1e-24 && std::isfinite(nn)) {
    // The closest points of the two lines; they meet when those coincide.
    const Vector3 w = second_line_start - first_line_start;
    // The parameters s and t are not limited to 0..1, so the lines may meet beyond their stored
    // ends.
    const double s = n.dot(Vector3::cross(w, v)) / nn;
    const double t = n.dot(Vector3::cross(w, u)) / nn;
    const Vector3 c1 = first_line_start + u * s;
    const Vector3 c2 = second_line_start + v * t;
    // The tolerance grows with the coordinates: 1e-9 near the origin, 1e-3 at a distance of 1e6.
    if (distance(c1, c2) <= std::max({c1.length(), c2.length(), 1.0}) * 1e-9) {
      const Vector3 vertex = (c1 + c2) * 0.5;
      if (auto width = angular_sector_width(vertex, u, v, arc_point, base.normal)) return *width;
    }
  }
  return angle_between(u, v);
}

DimensionOrdinate DimensionOrdinate::make(const Vector3& feature_location, const Vector3& leader_endpoint,
                                          bool is_x_type) {
  DimensionOrdinate d;
  d.feature_location = feature_location;
  d.leader_endpoint = leader_endpoint;
  d.is_x_type = is_x_type;
  // Comes last because the measurement reads the feature location and the axis choice set above.
  d.refresh_measurement();
  return d;
}

double DimensionOrdinate::measurement() const {
  const auto [x, y] = ocs_xy(feature_location - definition_point, base.normal);
  const double t = base.horizontal_direction;
  // Turns the offset by the horizontal direction and takes one coordinate: (3, 4) at pi/2 becomes
  // (-4, 3), so the x type gives 4 and the other 3.
  return is_x_type ? std::abs(x * std::cos(t) - y * std::sin(t)) : std::abs(x * std::sin(t) + y * std::cos(t));
}

double DimensionArcLength::arc_length() const {
  const double diff = end_angle - start_angle;
  double sweep = reduce_angle(diff);
  // Angles a whole number of turns apart sweep a full circle.
  if (sweep <= 1e-12 && std::abs(diff) > 1e-12) sweep = kTwoPi;
  // Equal angles carry no sweep, so it is taken from the two points as seen from the centre, in x
  // and y only.
  if (std::abs(diff) <= 1e-12 && sweep <= 1e-12) {
    const double a1 = std::atan2(first_point.y - arc_center.y, first_point.x - arc_center.x);
    const double a2 = std::atan2(second_point.y - arc_center.y, second_point.x - arc_center.x);
    sweep = reduce_angle(a2 - a1);
  }
  return sweep * distance(arc_center, first_point);
}

double Dimension::measurement() const {
  // The casts rely on each struct passing its own kind to DimensionKindOf, where dimension_kind()
  // is final.
  switch (dimension_kind()) {
    case DimensionKind::Aligned: {
      const auto& d = static_cast<const DimensionAligned&>(*this);
      return distance(d.first_point, d.second_point);
    }
    case DimensionKind::Linear:
      return static_cast<const DimensionLinear&>(*this).projected_length();
    case DimensionKind::Radius: {
      const auto& d = static_cast<const DimensionRadius&>(*this);
      return distance(d.chord_point, d.definition_point);
    }
    case DimensionKind::Diameter: {
      const auto& d = static_cast<const DimensionDiameter&>(*this);
      return distance(d.chord_point, d.definition_point);
    }
    case DimensionKind::Angular2Ln:
      return static_cast<const DimensionAngular2Ln&>(*this).measurement_radians() * kRadToDeg;
    case DimensionKind::Angular3Pt:
      return static_cast<const DimensionAngular3Pt&>(*this).measurement_radians() * kRadToDeg;
    case DimensionKind::Ordinate:
      return static_cast<const DimensionOrdinate&>(*this).measurement();
    case DimensionKind::ArcLength:
      return static_cast<const DimensionArcLength&>(*this).arc_length();
    case DimensionKind::LargeRadial: {
      const auto& d = static_cast<const DimensionLargeRadial&>(*this);
      return distance(d.definition_point, d.chord_point);
    }
  }
  return 0.0;
}

}  // namespace drevanto::entities
