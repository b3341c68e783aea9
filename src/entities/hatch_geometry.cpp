// Box, translation and transform of a hatch: planar geometry carried from the old object plane
// into the new one.
#include <cmath>
#include <numbers>
#include <variant>

#include "entities/geometry_kinds.hpp"

namespace drevanto::entities::geometry {
namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double kDegToRad = std::numbers::pi / 180.0;
// The same literal as in Hatch::elliptic_edge_angles_to_degrees, so both conversions give
// identical degrees.
constexpr double kRadToDeg = 57.29577951308232;

template <class F>
void for_each_edge_point(const Hatch& h, F&& f) {
  for (const auto& path : h.boundary_paths)
    for (const auto& edge : path.edges)
      std::visit(
          [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LineEdge>) {
              f(e.start);
              f(e.end);
            } else if constexpr (std::is_same_v<E, CircularArcEdge>) {
              // The arc's angles are ignored and the full circle counts: centre (5, 5) with radius
              // 2 gives (3, 3) and (7, 7), even for a short arc.
              f(e.center - Vector2{e.radius, e.radius});
              f(e.center + Vector2{e.radius, e.radius});
            } else if constexpr (std::is_same_v<E, EllipticArcEdge>) {
              // The major half-length is used on both axes, which encloses the ellipse at any
              // rotation as long as minor_ratio is at most 1.
              const double l = std::hypot(e.major_axis.x, e.major_axis.y);
              f(e.center - Vector2{l, l});
              f(e.center + Vector2{l, l});
            } else if constexpr (std::is_same_v<E, SplineEdge>) {
              for (const auto& p : e.control_points) f(Vector2{p.x, p.y});
            } else {
              for (const auto& v : e.vertices) f(Vector2{v.x, v.y});
            }
          },
          edge);
}

// The four planar maps of one transform, with the frames computed once.
struct PlaneMap {
  // Held by reference, so the matrix must outlive the map.
  const Matrix4& m;
  Matrix3 mo;
  Matrix3 mn;
  double z;
  Vector3 x_image;
  Vector3 y_image;
  double sx;
  double sy;
  bool flips;
  bool conformal;

  PlaneMap(const Matrix4& matrix, const Vector3& normal, const Vector3& new_normal, double elevation)
      : m(matrix), mo(Matrix3::arbitrary_axis(normal)), mn(Matrix3::arbitrary_axis(new_normal)), z(elevation) {
    // Images of the old plane's unit axes; their lengths are the scales along X and Y.
    x_image = m.transform_direction(mo.column(0));
    y_image = m.transform_direction(mo.column(1));
    sx = x_image.length();
    sy = y_image.length();
    // True when the 2D determinant of the axis images is negative, meaning the map mirrors the
    // plane. Images (-1, 0) and (0, 1) give -1 < 0, so it flips.
    flips = mn.column(0).dot(x_image) * mn.column(1).dot(y_image) <
            mn.column(1).dot(x_image) * mn.column(0).dot(y_image);
    // Equal scales and perpendicular images: a circle stays a circle. The tolerances are absolute.
    conformal = std::fabs(sx - sy) < 1e-10 && std::fabs(x_image.dot(y_image)) < 1e-10;
  }

  // Goes from the old plane to world space, through the matrix, then into the new plane. The
  // resulting z is dropped here; hatch_transform works out the elevation separately.
  Vector2 point(Vector2 p) const {
    const Vector3 w = mn.wcs_to_ocs(m.transform_point(mo.ocs_to_wcs({p.x, p.y, z})));
    return {w.x, w.y};
  }
  Vector2 vector(Vector2 v) const {
    const Vector3 w = mn.wcs_to_ocs(m.transform_direction(mo.ocs_to_wcs({v.x, v.y, 0.0})));
    return {w.x, w.y};
  }
  // Maps a unit vector and measures its direction, so the length cancels out. The result lies in
  // -pi to pi, not 0 to 2 pi.
  double angle(double a) const {
    const Vector2 v = vector({std::cos(a), std::sin(a)});
    return std::atan2(v.y, v.x);
  }
  // The image of an object axis in the new plane.
  Vector2 in_plane(const Vector3& image) const { return {mn.column(0).dot(image), mn.column(1).dot(image)}; }
};

// `degrees`: the hatch keeps its elliptic-edge angles in degrees, so an arc that turns elliptic
// must give its angles in that unit too (circular-edge angles stay radians).
BoundaryEdge map_circular(const PlaneMap& pm, const CircularArcEdge& e, bool degrees) {
  // The sweep is kept and added to the new start, so the end may pass 2 pi but never wraps below
  // the start.
  const double span = e.end_angle - e.start_angle;
  // Clockwise edges store their angles negated, so the sign is undone to get the true direction.
  double s = e.counter_clockwise ? e.start_angle : -e.start_angle;
  const Vector2 c = pm.point(e.center);
  const bool ccw = pm.flips ? !e.counter_clockwise : e.counter_clockwise;
  if (pm.conformal) {
    const Vector2 v = pm.vector({std::cos(s), std::sin(s)});
    double a = std::atan2(v.y, v.x);
    if (a < 0.0) a += kTwoPi;
    // Back to the negated form for clockwise edges. A counter-clockwise arc from 0 to pi/2
    // mirrored in X starts at direction pi, and is stored as clockwise from pi to 3 pi/2.
    if (!ccw) a = -a;
    a = wrap_angle(a);
    return CircularArcEdge{c, e.radius * pm.sx, a, a + span, ccw};
  }
  Vector2 major = pm.in_plane(pm.x_image) * e.radius;
  if (!ccw) s = -s;
  double start = wrap_angle(s);
  double q = pm.sy / pm.sx;
  // The ratio must not exceed 1, so the longer Y image becomes the major axis. Radius 3 with
  // scales 1 and 2 gives major (3, 0) and q = 2, which become (0, 6) and 0.5, and the start moves
  // a quarter turn to name the same point.
  if (q > 1.0) {
    const double l2 = major.x * major.x + major.y * major.y;
    if (l2 > 0.0) {
      const double l = std::sqrt(l2);
      const Vector2 u{major.x / l, major.y / l};
      major = Vector2{-u.y, u.x} * (q * l);
    } else {
      // X collapsed (a zero scale along it): the Y radius's image is the major axis itself.
      major = pm.in_plane(pm.y_image) * e.radius;
    }
    start = wrap_angle(ccw ? start - kHalfPi : start + kHalfPi);
    q = 1.0 / q;
  }
  const double unit = degrees ? kRadToDeg : 1.0;
  return EllipticArcEdge{c, major, q, start * unit, (start + span) * unit, ccw};
}

void map_elliptic(const PlaneMap& pm, EllipticArcEdge& e, bool degrees) {
  const double a0 = degrees ? e.start_angle * kDegToRad : e.start_angle;
  const double a1 = degrees ? e.end_angle * kDegToRad : e.end_angle;
  const Vector2 c = pm.point(e.center);
  const Vector2 m = e.major_axis;
  const double l2 = m.x * m.x + m.y * m.y;
  const double l = std::sqrt(l2);
  // Unit perpendicular of the major axis; a zero axis skips the division and stays zero.
  const Vector2 p = l2 > 0.0 ? Vector2{-m.y / l, m.x / l} : Vector2{-m.y, m.x};
  double s = a0;
  if (pm.flips) {
    e.counter_clockwise = !e.counter_clockwise;
    s = wrap_angle(-a0);
  }
  // Both half-axes are mapped as vectors, and the longer image becomes the new major axis.
  const Vector2 mi = pm.vector(m);
  const Vector2 ni = pm.vector(p * (e.minor_ratio * l));
  const double a = std::hypot(mi.x, mi.y);
  const double b = std::hypot(ni.x, ni.y);
  Vector2 axis = mi;
  double ratio;
  // The margin keeps rounding noise from swapping axes of equal length. Major (2, 0) with ratio
  // 0.5 under a Y scale of 4 gives lengths 2 and 4, so the axes swap and the ratio is 2/4.
  if (a + 1e-12 < b) {
    ratio = a / b;
    s = wrap_angle(e.counter_clockwise ? s - kHalfPi : s + kHalfPi);
    axis = ni;
  } else {
    // A collapsed major axis would divide by zero, so the ratio falls back to 1.
    ratio = a <= 1e-12 ? 1.0 : b / a;
  }
  const double end = (a1 - a0) + s;
  e.center = c;
  e.major_axis = axis;
  e.minor_ratio = ratio;
  e.start_angle = degrees ? s * kRadToDeg : s;
  e.end_angle = degrees ? end * kRadToDeg : end;
}

}  // namespace

BoundingBox3D hatch_box(const Hatch& h) {
  BoxBuilder b;
  for_each_edge_point(h, [&](Vector2 p) { b.add({p.x, p.y, h.elevation}); });
  if (b.empty()) return {};
  // The box is gathered in the hatch's own plane and converted once at the end.
  return BoundingBox3D::ocs_to_wcs(b.box(), h.normal);
}

void hatch_translate(Hatch& h, const Vector3& d) {
  // The offset is split in the hatch's frame: x and y shift the planar data, z shifts the
  // elevation.
  const Vector3 o3 = ocs_offset(d, h.normal);
  const Vector2 g{o3.x, o3.y};
  const Vector2 o = h.stored_pattern_origin().value_or(Vector2{});
  // A refused origin (non-finite) keeps the pattern where it was; the rest still moves.
  (void)h.set_pattern_origin(o.x + g.x, o.y + g.y);
  h.elevation += o3.z;
  for (auto& path : h.boundary_paths)
    for (auto& edge : path.edges)
      std::visit(
          [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LineEdge>) {
              e.start = e.start + g;
              e.end = e.end + g;
            } else if constexpr (std::is_same_v<E, CircularArcEdge> || std::is_same_v<E, EllipticArcEdge>) {
              e.center = e.center + g;
            } else if constexpr (std::is_same_v<E, SplineEdge>) {
              // Tangents are directions, so a translation leaves them alone.
              for (auto& p : e.control_points) {
                p.x += g.x;
                p.y += g.y;
              }
              for (auto& p : e.fit_points) p = p + g;
            } else {
              for (auto& v : e.vertices) {
                v.x += g.x;
                v.y += g.y;
              }
            }
          },
          edge);
  for (auto& p : h.seed_points) p = p + g;
}

void hatch_transform(Hatch& h, const Matrix4& m) {
  const Vector3 new_normal = m.transform_direction(h.normal).normalize();
  // Built from the old normal and elevation, which therefore must not be overwritten before the
  // end of this function.
  const PlaneMap pm(m, h.normal, new_normal, h.elevation);
  for (auto& path : h.boundary_paths)
    for (auto& edge : path.edges) {
      // Handled outside the visit because the edge may change to an elliptic arc. The assignment
      // can destroy the object arc points to, hence the continue.
      if (auto* arc = std::get_if<CircularArcEdge>(&edge)) {
        edge = map_circular(pm, *arc, h.elliptic_angles_in_degrees);
        continue;
      }
      std::visit(
          [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LineEdge>) {
              e.start = pm.point(e.start);
              e.end = pm.point(e.end);
            } else if constexpr (std::is_same_v<E, EllipticArcEdge>) {
              map_elliptic(pm, e, h.elliptic_angles_in_degrees);
            } else if constexpr (std::is_same_v<E, SplineEdge>) {
              for (auto& p : e.control_points) {
                const Vector2 q = pm.point({p.x, p.y});
                p.x = q.x;
                p.y = q.y;
              }
              for (auto& p : e.fit_points) p = pm.point(p);
              e.start_tangent = pm.vector(e.start_tangent);
              e.end_tangent = pm.vector(e.end_tangent);
            } else if constexpr (std::is_same_v<E, PolylineEdge>) {
              for (auto& v : e.vertices) {
                const Vector2 q = pm.point({v.x, v.y});
                v.x = q.x;
                v.y = q.y;
                // The sign of a bulge gives the side it curves to, which mirroring swaps.
                if (pm.flips) v.bulge = -v.bulge;
              }
            }
          },
          edge);
    }
  for (auto& p : h.seed_points) p = pm.point(p);
  h.pattern_angle = pm.angle(h.pattern_angle);
  // Pattern scale and dash lengths follow the X scale alone: scales 2 and 3 double both.
  h.pattern_scale *= pm.sx;
  const Vector2 o = pm.point(h.stored_pattern_origin().value_or(Vector2{}));
  (void)h.record_pattern_origin(o.x, o.y);
  for (auto& line : h.pattern_lines) {
    line.angle = pm.angle(line.angle);
    line.base_point = pm.point(line.base_point);
    line.offset = pm.vector(line.offset);
    for (double& dash : line.dash_lengths) dash *= pm.sx;
  }
  if (h.gradient_enabled) h.gradient_angle = pm.angle(h.gradient_angle);
  // Height of the mapped plane origin along the new normal. With a uniform scale of 2 about the
  // origin, elevation 5 becomes 10.
  h.elevation = pm.mn.wcs_to_ocs(m.transform_point(pm.mo.ocs_to_wcs({0.0, 0.0, h.elevation}))).z;
  h.normal = new_normal;
}

}  // namespace drevanto::entities::geometry
