// Transforms of every entity kind by a 4x4 matrix, the mirror steps, and the operations that
// build their matrices (rotate, scale, mirror about axes, lines and planes).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

#include "entities/entity_visit.hpp"
#include "entities/geometry_kinds.hpp"

namespace drevanto::entities {
namespace geometry {
namespace {


// A negative determinant of the linear part means the matrix turns a right-handed frame into a
// left-handed one. Scaling by (-1, 1, 1) gives -1 and counts as a mirror; (-1, -1, 1) gives 1 and
// is a half turn. A matrix that flattens space gives 0 and is not a mirror.
bool mirrors(const Matrix4& m) { return m.linear_determinant() < 0.0; }

Vector3 unit_direction(const Matrix4& m, const Vector3& v) { return m.transform_direction(v).normalize(); }

// Object points of one normal carried into the object coordinates of the new normal; the two
// frames are built once per entity.
struct OcsMap {
  // Held by reference, so a map must not outlive the matrix it was built from.
  const Matrix4& m;
  Matrix3 mo;
  Matrix3 mn;

  // Both frames are computed here and stored by value, so the entity's normal may be overwritten
  // once the map exists, but not before.
  OcsMap(const Matrix4& matrix, const Vector3& old_normal, const Vector3& new_normal)
      : m(matrix), mo(Matrix3::arbitrary_axis(old_normal)), mn(Matrix3::arbitrary_axis(new_normal)) {}

  // Old object coordinates go to world, through the matrix, then into the frame of the new normal.
  // The z of the result is the new elevation.
  Vector3 point(const Vector3& p) const { return mn.wcs_to_ocs(m.transform_point(mo.ocs_to_wcs(p))); }
};

void map_points(const Matrix4& m, std::vector<Vector3>& points) {
  for (auto& p : points) p = m.transform_point(p);
}

// Maps the centre and both end points through world space and reads the new angles back in the new
// frame. With normal +z, a quarter turn about z sends start angle 0 to the point (0, r), so the
// new start is pi/2.
void transform_arc(Arc& a, const Matrix4& m) {
  const Vector3 n = unit_direction(m, a.normal);
  const OcsMap map(m, a.normal, n);
  const Vector3 c = m.transform_point(map.mo.ocs_to_wcs(a.center));
  // Gives the vector from the mapped centre to the mapped arc point at angle t. It reads the arc
  // by reference, so both calls must come before the centre or radius is changed.
  const auto image = [&](double t) {
    return m.transform_point(
               map.mo.ocs_to_wcs(a.center + Vector3{a.radius * std::cos(t), a.radius * std::sin(t), 0.0})) -
           c;
  };
  const Vector3 s = image(a.start_angle), e = image(a.end_angle);
  // Only the direction of the vector counts for atan2, so the radius need not be scaled first. The
  // result lies between -pi and pi, which means the start angle can be larger than the end angle.
  const double alpha = std::atan2(map.mn.column(1).dot(s), map.mn.column(0).dot(s));
  const double beta = std::atan2(map.mn.column(1).dot(e), map.mn.column(0).dot(e));
  // A mirror reverses the sweep; swapping keeps the arc counter-clockwise.
  if (mirrors(m)) {
    // Example: scaling by (-1, 1, 1) with normal +z takes the arc from 0 to pi/2 to alpha = pi and
    // beta = pi/2. Swapped, it runs from pi/2 to pi, again a quarter turn.
    a.start_angle = beta;
    a.end_angle = alpha;
  } else {
    a.start_angle = alpha;
    a.end_angle = beta;
  }
  a.center = map.mn.wcs_to_ocs(c);
  a.radius *= m.x_axis_scale();
  a.normal = n;
}

// The span is signed, so one that runs from a larger to a smaller parameter does not count as
// full.
bool full_ellipse(const Ellipse& e) { return std::fabs(e.end_parameter - e.start_parameter - kTwoPi) < 1e-10; }

// An affine image of an ellipse is an ellipse, but the images of its axes are in general no longer
// perpendicular. The method maps both half axes, finds the perpendicular pair of the new curve,
// and shifts the parameters by the angle between the old and new starting axis.
void transform_ellipse(Ellipse& e, const Matrix4& m) {
  const Vector3 n = e.normal, a = e.major_axis;
  // For degenerate input or output: moves the centre and major axis and leaves the ratio and
  // parameters as they were. It works from the copies n and a, and the entity is still untouched
  // whenever it is called.
  const auto fallback = [&] {
    e.center = m.transform_point(e.center);
    e.major_axis = m.transform_direction(a);
    e.normal = n.normalize();
  };
  const double nl = n.length();
  // The comparisons are negated so that a NaN length also takes the fallback.
  if (!(nl > 1e-12) || !(a.length() > 1e-12)) return fallback();
  // The minor half axis is not stored; it follows from normal, major axis and ratio. The normal is
  // scaled to unit length first so that its length does not leak into the minor axis.
  const Vector3 b = Vector3::cross(n * (1.0 / nl), a) * e.ratio;
  const Vector3 u = m.transform_direction(a), w = m.transform_direction(b);
  // The image curve is u cos t + w sin t. Its distance from the centre is greatest at t = h, so
  // the axis taken there is the longer one. Example: u = (2, 0, 0) and w = (0, 4, 0) give atan2(0,
  // -12) / 2 = pi/2, so the major axis becomes w and the ratio 2 / 4 = 0.5.
  const double h = std::atan2(2.0 * u.dot(w), u.dot(u) - w.dot(w)) / 2.0;
  const Vector3 major = u * std::cos(h) + w * std::sin(h);
  const Vector3 minor = w * std::cos(h) - u * std::sin(h);
  const double k = major.length();
  // This product equals u cross w whatever h is, so its direction flips when the matrix mirrors
  // within the ellipse's plane. The stored parameters stay valid for that flipped normal;
  // mirror_ellipse later turns both round together.
  const Vector3 nn = Vector3::cross(major, minor);
  const double o = nn.length();
  // The two axes are perpendicular, so o is the product of their lengths and the second test means
  // minor / major > 1e-12. An ellipse squashed to a line has no usable normal and falls back.
  if (!(k > 1e-12) || !(o > k * (k * 1e-12))) return fallback();
  e.center = m.transform_point(e.center);
  e.major_axis = major;
  e.normal = nn * (1.0 / o);
  // The minor axis cannot be longer than the major one except by rounding, which the cap at 1
  // absorbs.
  e.ratio = std::min(minor.length() / k, 1.0);
  // A closed ellipse has no end points to keep, so its parameters need no shift.
  if (full_ellipse(e)) return;
  const double span = wrap_angle(e.end_parameter - e.start_parameter);
  // The point at old parameter h is the end of the new major axis, where the parameter is 0, hence
  // the subtraction.
  const double t0 = wrap_angle(e.start_parameter - h);
  e.start_parameter = t0;
  // The end is built from the start plus the span, not wrapped on its own, so it stays above the
  // start. A span that wraps to nearly zero is taken as a full turn.
  e.end_parameter = span <= 1e-12 ? t0 + kTwoPi : t0 + span;
}

// Expects the ellipse as transform_ellipse left it. Negating the normal reverses the derived minor
// axis, so the point at parameter t is now found at -t; the range is therefore negated and its
// ends exchanged.
void mirror_ellipse(Ellipse& e, const Matrix4& m) {
  if (mirrors(m)) e.normal = -e.normal;
  if (full_ellipse(e)) return;
  const double span = e.end_parameter - e.start_parameter;
  e.start_parameter = wrap_angle(-e.end_parameter);
  // Adding the unwrapped span back keeps the length of the arc and the order of its ends.
  e.end_parameter = e.start_parameter + span;
}

// Text, attribute definitions and attributes: the OCS insertion and alignment points.
template <class T>
void transform_text(T& t, const Matrix4& m) {
  const Vector3 n = unit_direction(m, t.normal);
  const OcsMap map(m, t.normal, n);
  t.insertion_point = map.point(t.insertion_point);
  // Text may have no alignment point, and an absent one stays absent; the other kinds store it
  // directly.
  if constexpr (std::is_same_v<T, Text>) {
    if (t.alignment_point) t.alignment_point = map.point(*t.alignment_point);
  } else {
    t.alignment_point = map.point(t.alignment_point);
  }
  t.height *= m.x_axis_scale();
  t.normal = n;
  t.rotation = m.transform_rotation(t.rotation);
}

// Returns how much a distance can grow under the matrix, so that scaled tolerances still cover the
// mapped curve. With perpendicular columns the longest column is the exact answer; otherwise the
// root of the summed squares is an upper bound. Scaling by (1, 2, 3) gives 3.
double spline_tolerance_factor(const Matrix4& m) {
  const Vector3 c0{m.m[0][0], m.m[1][0], m.m[2][0]}, c1{m.m[0][1], m.m[1][1], m.m[2][1]},
      c2{m.m[0][2], m.m[1][2], m.m[2][2]};
  const double l0 = c0.length(), l1 = c1.length(), l2 = c2.length();
  const double smax = std::max({l0, l1, l2});
  // Relative to the largest squared length, so the perpendicularity test does not depend on the
  // overall scale of the matrix.
  const double eps = smax * smax * 1e-12;
  if (std::fabs(c0.dot(c1)) <= eps && std::fabs(c0.dot(c2)) <= eps && std::fabs(c1.dot(c2)) <= eps) return smax;
  return std::sqrt(l0 * l0 + l1 * l1 + l2 * l2);
}

void transform_spline(Spline& s, const Matrix4& m) {
  map_points(m, s.control_points);
  map_points(m, s.fit_points);
  // Tangents are not normalized: their length scales with the curve.
  s.start_tangent = m.transform_direction(s.start_tangent);
  s.end_tangent = m.transform_direction(s.end_tangent);
  const double f = spline_tolerance_factor(m);
  s.control_point_tolerance *= f;
  s.fit_tolerance *= f;
  s.normal = m.transform_normal(s.normal);
}

void transform_helix(Helix& h, const Matrix4& m) {
  transform_spline(h.spline, m);
  const Vector3 axis = h.axis_vector.normalize();
  // Taken before the two points below are moved, since the new radius is the length of this
  // vector's image.
  const Vector3 radial = h.start_point - h.axis_base_point;
  h.axis_base_point = m.transform_point(h.axis_base_point);
  h.start_point = m.transform_point(h.start_point);
  // The axis was made unit length above, so the length of its image is the stretch along the axis.
  // Scaling by (1, 1, 2) with a z axis doubles the turn height and leaves the radius alone.
  const Vector3 v = m.transform_direction(axis);
  const double l = v.length();
  h.axis_vector = l * l > 0.0 ? v * (1.0 / l) : v;
  h.radius = m.transform_direction(radial).length();
  h.turn_height *= l;
  // Toggles the lowest bit, so two mirrors restore the original handedness.
  if (mirrors(m)) h.handedness ^= 1u;
}

// Rebuilds rotation and scale factors from the images of the insert's own axes. The new rotation
// comes from the image of its x axis; the factors are then read off along the new axes.
void transform_insert(Insert& ins, const Matrix4& m) {
  const Vector3 n = m.transform_normal(ins.normal);
  const OcsMap map(m, ins.normal, n);
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
  const Vector3 x = map.mo.ocs_to_wcs({c, s, 0.0});
  const Vector3 y = map.mo.ocs_to_wcs({-s, c, 0.0});
  const Vector3 z = map.mo.column(2);
  const Vector3 d = m.transform_direction(x);
  const double rotation = std::atan2(map.mn.column(1).dot(d), map.mn.column(0).dot(d));
  // One vector carries all three factors, because projecting it on each new axis picks out that
  // axis's share. For rotation 0, factors (2, 3, 4) and a mirror in x that keeps normal +z, it is
  // (-2, 3, 4). The rotation becomes pi and the factors 2, -3 and 4, so the mirror shows as a
  // negative y factor.
  const Vector3 scaled = m.transform_direction(x * ins.x_scale + y * ins.y_scale + z * ins.z_scale);
  ins.insertion_point = map.point(ins.insertion_point);
  ins.rotation = rotation;
  ins.normal = n;
  const double c2 = std::cos(rotation), s2 = std::sin(rotation);
  // A factor never becomes zero: a collapsed axis keeps the smallest positive scale.
  const auto floor = [](double f) { return std::fabs(f) < 1e-12 ? 1e-12 : f; };
  // Values within 1e-12 of zero, negative ones included, become +1e-12.
  ins.x_scale = floor(map.mn.ocs_to_wcs({c2, s2, 0.0}).dot(scaled));
  ins.y_scale = floor(map.mn.ocs_to_wcs({-s2, c2, 0.0}).dot(scaled));
  ins.z_scale = floor(map.mn.column(2).dot(scaled));
  // Attributes carry their own normals and insertion points, so they are moved separately and do
  // not follow the insert.
  for (auto& a : ins.attributes) transform_text(a, m);
}

void map_pairs(const Matrix4& m, std::vector<StartEndPointPair>& pairs) {
  for (auto& p : pairs) {
    p.start = m.transform_point(p.start);
    p.end = m.transform_point(p.end);
  }
}

void transform_multileader(MultiLeader& ml, const Matrix4& m) {
  auto& c = ml.context;
  for (Vector3* p : {&c.base_point, &c.text_location, &c.block_location, &c.plane_origin}) *p = m.transform_point(*p);
  for (Vector3* v : {&c.text_normal, &c.text_direction, &c.plane_x_axis, &c.plane_y_axis}) *v = unit_direction(m, *v);
  for (auto& root : c.leader_roots) {
    root.last_line_point = m.transform_point(root.last_line_point);
    map_pairs(m, root.breaks);
    for (auto& line : root.lines) {
      map_points(m, line.points);
      // Tested before value_or_emplace is called, so a line without extras or pairs is left as it
      // is.
      if (line.extras && !line.extras->point_pairs.empty()) map_pairs(m, line.extras.value_or_emplace().point_pairs);
    }
  }
  // Plain lengths have no direction of their own, so they all take the scale of the matrix's x
  // axis.
  const double f = m.x_axis_scale();
  c.text_height *= f;
  c.arrowhead_size *= f;
  c.landing_gap *= f;
  ml.dogleg_length *= f;
  ml.arrowhead_size *= f;
  ml.unattached_width *= f;
}

void map_wires(const Matrix4& m, std::vector<Wire>& wires) {
  for (auto& w : wires) map_points(m, w.points);
}

template <class K>
void transform_acis(K& k, const Matrix4& m) {
  // The point, the body data, the wires and the silhouettes each hold their own coordinates and
  // have to move together.
  k.point = m.transform_point(k.point);
  k.acis.apply_transform(m);
  map_wires(m, k.acis.wires);
  for (auto& s : k.acis.silhouettes) {
    s.target = m.transform_point(s.target);
    s.view_direction = unit_direction(m, s.view_direction);
    s.up_direction = unit_direction(m, s.up_direction);
    map_wires(m, s.wires);
  }
}

// The matrix is held by rows (t[4 * row + col]); the new matrix is m times it, column by column.
void transform_loft(Matrix16& t, const Matrix4& m) {
  for (std::size_t c = 0; c < 4; ++c) {
    // The column is copied first because t is both input and output; writing row 0 would otherwise
    // spoil the sums for rows 1 to 3.
    const double in[4] = {t[c], t[4 + c], t[8 + c], t[12 + c]};
    for (std::size_t r = 0; r < 4; ++r)
      t[4 * r + c] = m.m[r][0] * in[0] + m.m[r][1] * in[1] + m.m[r][2] * in[2] + m.m[r][3] * in[3];
  }
}

// The border must stay an axis-aligned rectangle, so all four corners are mapped and their bounds
// taken. Corners (0, 0) and (2, 1) turned by 90 degrees give (-1, 0) and (0, 2). The first corner
// ends up as the minimum and the second as the maximum, whatever their order was.
void transform_view_border(ViewBorder& v, const Matrix4& m) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  Vector2 lo{inf, inf}, hi{-inf, -inf};
  const Vector2 corners[4] = {v.first_corner, {v.second_corner.x, v.first_corner.y}, v.second_corner,
                              {v.first_corner.x, v.second_corner.y}};
  // NaN loses: a comparison with NaN is false, so the bound stays.
  for (const auto& c : corners) {
    const Vector3 p = m.transform_point({c.x, c.y, 0.0});
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
  }
  v.first_corner = lo;
  v.second_corner = hi;
  const Vector3 p = m.transform_point({v.point.x, v.point.y, 0.0});
  v.point = {p.x, p.y};
}

// Chooses the branch by entity type at compile time. Where points are stored in object
// coordinates, the new normal is computed first, the points are mapped from the old frame, and the
// normal is stored last.
void transform(Entity& entity, const Matrix4& m) {
  visit_entity_mut(entity, [&](auto& e) {
    using K = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<K, Point>) {
      e.location = m.transform_point(e.location);
      e.normal = unit_direction(m, e.normal);
    } else if constexpr (std::is_same_v<K, Line>) {
      e.start = m.transform_point(e.start);
      e.end = m.transform_point(e.end);
      e.normal = unit_direction(m, e.normal);
    } else if constexpr (std::is_same_v<K, Circle>) {
      const Vector3 n = unit_direction(m, e.normal);
      e.center = OcsMap(m, e.normal, n).point(e.center);
      e.radius *= m.x_axis_scale();
      e.normal = n;
    } else if constexpr (std::is_same_v<K, Arc>) {
      transform_arc(e, m);
    } else if constexpr (std::is_same_v<K, Ellipse>) {
      transform_ellipse(e, m);
    } else if constexpr (std::is_same_v<K, Polyline> || std::is_same_v<K, Polyline3D> ||
                         std::is_same_v<K, PolygonMesh>) {
      for (auto& v : e.vertices) v.location = m.transform_point(v.location);
    } else if constexpr (std::is_same_v<K, Polyline2D>) {
      const Vector3 n = unit_direction(m, e.normal);
      const OcsMap map(m, e.normal, n);
      const bool flip = mirrors(m);
      for (auto& v : e.vertices) {
        v.location = map.point(v.location);
        // The sign of a bulge tells which way its arc turns, and a mirror reverses that.
        if (flip) v.bulge = -v.bulge;
      }
      e.normal = n;
    } else if constexpr (std::is_same_v<K, LwPolyline>) {
      const Vector3 n = unit_direction(m, e.normal);
      const OcsMap map(m, e.normal, n);
      const bool flip = mirrors(m);
      // All vertices share one elevation. Starting from the mapped origin of the plane gives a
      // polyline without vertices a correct value; otherwise the last vertex's z is used.
      double elevation = map.point({0.0, 0.0, e.elevation}).z;
      for (Vector2& v : e.vertices.locations()) {
        const Vector3 p = map.point({v.x, v.y, e.elevation});
        v = {p.x, p.y};
        elevation = p.z;
      }
      if (flip) e.vertices.negate_bulges();
      // Stored only after the loop, because each vertex is mapped with the old elevation.
      e.elevation = elevation;
      e.normal = n;
    } else if constexpr (std::is_same_v<K, Text> || std::is_same_v<K, AttributeDefinition> ||
                         std::is_same_v<K, AttributeEntity>) {
      transform_text(e, m);
    } else if constexpr (std::is_same_v<K, MText>) {
      const double f = m.x_axis_scale();
      e.insertion_point = m.transform_point(e.insertion_point);
      e.height *= f;
      e.rectangle_width *= f;
      if (e.rectangle_height) *e.rectangle_height *= f;
      e.normal = unit_direction(m, e.normal);
      e.rotation = m.transform_rotation(e.rotation);
    } else if constexpr (std::is_same_v<K, Spline>) {
      transform_spline(e, m);
    } else if constexpr (std::is_same_v<K, Helix>) {
      transform_helix(e, m);
    } else if constexpr (std::is_same_v<K, Dimension>) {
      dimension_transform(e, m);
    } else if constexpr (std::is_same_v<K, Hatch>) {
      hatch_transform(e, m);
    } else if constexpr (std::is_same_v<K, Solid>) {
      const Vector3 n = unit_direction(m, e.normal);
      const OcsMap map(m, e.normal, n);
      for (Vector3* p : {&e.first_corner, &e.second_corner, &e.third_corner, &e.fourth_corner}) *p = map.point(*p);
      e.normal = n;
    } else if constexpr (std::is_same_v<K, Face3D>) {
      for (Vector3* p : {&e.first_corner, &e.second_corner, &e.third_corner, &e.fourth_corner})
        *p = m.transform_point(*p);
    } else if constexpr (std::is_same_v<K, Insert>) {
      transform_insert(e, m);
    } else if constexpr (std::is_same_v<K, Block>) {
      e.base_point = m.transform_point(e.base_point);
    } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
      e.base_point = m.transform_point(e.base_point);
      // The direction is kept at unit length, so scaling shows only in the base point.
      e.direction = unit_direction(m, e.direction);
    } else if constexpr (std::is_same_v<K, Viewport>) {
      const double f = m.x_axis_scale();
      e.center = m.transform_point(e.center);
      e.width *= f;
      e.height *= f;
      e.view_direction = unit_direction(m, e.view_direction);
      e.view_target = m.transform_point(e.view_target);
      e.ucs_origin = m.transform_point(e.ucs_origin);
      e.ucs_x_axis = unit_direction(m, e.ucs_x_axis);
      e.ucs_y_axis = unit_direction(m, e.ucs_y_axis);
    } else if constexpr (std::is_same_v<K, Leader>) {
      map_points(m, e.vertices);
      e.block_offset = m.transform_point(e.block_offset);
      e.annotation_offset = m.transform_point(e.annotation_offset);
      e.normal = unit_direction(m, e.normal);
      e.horizontal_direction = unit_direction(m, e.horizontal_direction);
    } else if constexpr (std::is_same_v<K, MultiLeader>) {
      transform_multileader(e, m);
    } else if constexpr (std::is_same_v<K, MLine>) {
      e.start_point = m.transform_point(e.start_point);
      for (auto& v : e.vertices) {
        v.position = m.transform_point(v.position);
        v.direction = unit_direction(m, v.direction);
        v.miter = unit_direction(m, v.miter);
      }
      e.normal = unit_direction(m, e.normal);
    } else if constexpr (std::is_same_v<K, Mesh>) {
      map_points(m, e.vertices);
    } else if constexpr (std::is_same_v<K, RasterImage> || std::is_same_v<K, Wipeout>) {
      e.insertion_point = m.transform_point(e.insertion_point);
      // Not normalized: the length of these vectors carries the image's size, so scaling must
      // reach them.
      e.u_vector = m.transform_direction(e.u_vector);
      e.v_vector = m.transform_direction(e.v_vector);
    } else if constexpr (std::is_same_v<K, Solid3D> || std::is_same_v<K, Region> || std::is_same_v<K, Body>) {
      transform_acis(e, m);
    } else if constexpr (std::is_same_v<K, Surface>) {
      // A loft keeps a placement matrix of its own, which has to be combined with m as well.
      if (auto* loft = std::get_if<LoftedSurfaceParameters>(&e.parameters)) transform_loft(loft->transform, m);
      transform_acis(e, m);
    } else if constexpr (std::is_same_v<K, Table>) {
      const double f = m.x_axis_scale();
      e.insertion_point = m.transform_point(e.insertion_point);
      e.horizontal_direction = unit_direction(m, e.horizontal_direction);
      e.normal = unit_direction(m, e.normal);
      for (auto& row : e.rows) row.height *= f;
      for (auto& col : e.columns) col.width *= f;
    } else if constexpr (std::is_same_v<K, Tolerance>) {
      const double f = m.x_axis_scale();
      e.insertion_point = m.transform_point(e.insertion_point);
      e.direction = unit_direction(m, e.direction);
      e.normal = unit_direction(m, e.normal);
      e.text_height *= f;
      e.dimension_gap *= f;
    } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
      for (auto& v : e.vertices) v.location = m.transform_point(v.location);
      e.normal = unit_direction(m, e.normal);
    } else if constexpr (std::is_same_v<K, Shape>) {
      const Vector3 n = unit_direction(m, e.normal);
      e.insertion_point = OcsMap(m, e.normal, n).point(e.insertion_point);
      e.size *= m.x_axis_scale();
      e.rotation = m.transform_rotation(e.rotation);
      e.normal = n;
    } else if constexpr (std::is_same_v<K, Underlay>) {
      const double f = m.x_axis_scale();
      e.insertion_point = m.transform_point(e.insertion_point);
      e.normal = unit_direction(m, e.normal);
      e.scale = e.scale * f;
    } else if constexpr (std::is_same_v<K, Ole2Frame>) {
      e.upper_left = m.transform_point(e.upper_left);
      e.lower_right = m.transform_point(e.lower_right);
    } else if constexpr (std::is_same_v<K, Light>) {
      e.position = m.transform_point(e.position);
      e.target = m.transform_point(e.target);
    } else if constexpr (std::is_same_v<K, SectionSymbol>) {
      for (auto& p : e.points) {
        const Vector3 at = m.transform_point(p.position);
        // The end point is stored relative to the position, so the sum is mapped and the mapped
        // position taken off. Position 1 and offset 2 along x, scaled by 2, give 6 - 2 = 4; a pure
        // translation leaves the offset unchanged.
        p.end_point = m.transform_point(p.position + p.end_point) - at;
        // Written last, since the line above still needs the old position.
        p.position = at;
      }
      for (Vector2* p : {&e.first_position, &e.last_position}) {
        const Vector3 q = m.transform_point({p->x, p->y, 0.0});
        *p = {q.x, q.y};
      }
    } else if constexpr (std::is_same_v<K, ViewBorder>) {
      transform_view_border(e, m);
    } else if constexpr (std::is_same_v<K, ExtendedEntity>) {
      // Class entities only follow the image of the origin.
      e.translate(m.transform_point({0.0, 0.0, 0.0}));
    } else {
      // A kind that has no branch above and is not listed here stops the build, so a new entity
      // type cannot silently stay in place.
      static_assert(std::is_same_v<K, BlockEnd> || std::is_same_v<K, Seqend> || std::is_same_v<K, UnknownEntity>);
    }
  });
}

// Polyface faces keep each index's sign; a triangle keeps its fourth index in place.
void reverse_polyface_face(std::array<std::int16_t, 4>& v) {
  // A fourth index of 0, or one naming the same vertex as the third, marks a triangle. Signs are
  // ignored here because a negative index still names the same vertex.
  const bool triangle = v[3] == 0 || std::abs(v[3]) == std::abs(v[2]);
  if (triangle) {
    std::swap(v[0], v[2]);
  } else {
    // Exchanging the outer and inner pairs reverses the order: (1, -2, 3, 4) becomes (4, 3, -2,
    // 1), each sign moving with its index.
    std::swap(v[0], v[3]);
    std::swap(v[1], v[2]);
  }
}

// Does the part of a mirror that mapping coordinates does not cover, such as slant and vertex
// order. It must run after transform.
void mirror_step(Entity& entity, const Matrix4& m) {
  // The casts below rely on kind() matching the real type of the object.
  switch (entity.kind()) {
    case EntityType::Text: {
      auto& t = static_cast<Text&>(entity);
      t.oblique_angle = -t.oblique_angle;
      break;
    }
    case EntityType::Shape: {
      auto& s = static_cast<Shape&>(entity);
      s.relative_x_scale = -s.relative_x_scale;
      s.oblique_angle = -s.oblique_angle;
      break;
    }
    case EntityType::Ellipse:
      mirror_ellipse(static_cast<Ellipse&>(entity), m);
      break;
    case EntityType::Face3D: {
      auto& f = static_cast<Face3D&>(entity);
      // The corner order 1, 2, 3, 4 becomes 1, 4, 3, 2, which reverses the winding and keeps the
      // first corner.
      std::swap(f.second_corner, f.fourth_corner);
      break;
    }
    case EntityType::Solid: {
      auto& s = static_cast<Solid&>(entity);
      std::swap(s.second_corner, s.fourth_corner);
      break;
    }
    case EntityType::Mesh:
      for (auto& face : static_cast<Mesh&>(entity).faces)
        std::reverse(face.vertex_indices.begin(), face.vertex_indices.end());
      break;
    case EntityType::PolyfaceMesh:
      for (auto& face : static_cast<PolyfaceMesh&>(entity).faces) reverse_polyface_face(face.vertex_indices);
      break;
    default:
      // Arcs, bulges and helix handedness need nothing here: transform has already adjusted them
      // from the sign of the determinant.
      break;
  }
}

// Reflects in the plane of points p with n.p = k; n must have unit length. For n = (1, 0, 0) and k
// = 3, x becomes 6 - x, so 5 goes to 1.
Matrix4 reflection(const Vector3& n, double k) {
  Matrix4 r = Matrix4::identity();
  const double v[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * v[i] * v[j];
    r.m[i][3] = 2.0 * k * v[i];
  }
  return r;
}

}  // namespace
}  // namespace geometry

void Entity::apply_transform(const Matrix4& m) { geometry::transform(*this, m); }

void Entity::apply_mirror(const Matrix4& m) {
  geometry::transform(*this, m);
  geometry::mirror_step(*this, m);
}

// Turns about an axis through the origin, with the angle in radians. The axis may have any
// non-zero length, since it is normalized first.
void Entity::rotate(const Vector3& axis, double angle) {
  double x = axis.x, y = axis.y, z = axis.z;
  const double sq = x * x + y * y + z * z;
  if (sq > 0.0) {
    const double l = std::sqrt(sq);
    x /= l;
    y /= l;
    z /= l;
  }
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  Matrix4 r = Matrix4::identity();
  // Axis-angle rotation written out by rows. For the z axis and pi/2 this row is (0, -1, 0), and
  // (1, 0, 0) goes to (0, 1, 0): counter-clockwise seen from the tip of the axis.
  r.m[0] = {c + t * x * x, t * x * y - s * z, t * x * z + s * y, 0.0};
  r.m[1] = {t * x * y + s * z, c + t * y * y, t * y * z - s * x, 0.0};
  r.m[2] = {t * x * z - s * y, t * y * z + s * x, c + t * z * z, 0.0};
  apply_transform(r);
}

// Scales about the origin, so an entity away from it also moves.
void Entity::scale(double factor) { apply_transform(Matrix4::scaling({factor, factor, factor})); }
void Entity::scale_xyz(const Vector3& factors) { apply_transform(Matrix4::scaling(factors)); }

void Entity::scale_xyz_about(const Vector3& factors, const Vector3& base) {
  // The rightmost matrix acts first: base to origin, scale, then back, which leaves the base
  // fixed. With factor 2 and base x = 1, x = 3 goes to 2, 4 and finally 5.
  apply_transform(Matrix4::multiply(Matrix4::multiply(Matrix4::translation(base), Matrix4::scaling(factors)),
                                    Matrix4::translation(-base)));
}

// The name gives the coordinate that changes sign: this one reflects in the plane x = 0, not about
// the x axis.
void Entity::mirror_x() { apply_mirror(Matrix4::scaling({-1.0, 1.0, 1.0})); }
void Entity::mirror_y() { apply_mirror(Matrix4::scaling({1.0, -1.0, 1.0})); }
void Entity::mirror_z() { apply_mirror(Matrix4::scaling({1.0, 1.0, -1.0})); }

// Reflects in the plane that contains the line's xy projection and is parallel to z, so z never
// changes. For a line from (0, 1) to (5, 1) the normal is (0, 1) and k is 1; y becomes 2 - y, and
// (3, 4) goes to (3, -2).
void Entity::mirror_about_line(const Vector3& first, const Vector3& second) {
  double dx = second.x - first.x, dy = second.y - first.y;
  const double dz = second.z - first.z;
  const double sq = dx * dx + dy * dy + dz * dz;
  if (sq > 0.0) {
    const double l = std::sqrt(sq);
    dx /= l;
    dy /= l;
  }
  double nx = -dy, ny = dx;
  // The direction was divided by its 3D length, so for a sloping line its xy part is shorter than
  // 1 and must be normalized again.
  const double nsq = nx * nx + ny * ny;
  if (nsq > 0.0) {
    const double l = std::sqrt(nsq);
    nx /= l;
    ny /= l;
  }
  const double k = nx * first.x + ny * first.y;
  Matrix4 r = Matrix4::identity();
  r.m[0] = {1.0 - 2.0 * nx * nx, -2.0 * nx * ny, 0.0, 2.0 * k * nx};
  r.m[1] = {-2.0 * nx * ny, 1.0 - 2.0 * ny * ny, 0.0, 2.0 * k * ny};
  apply_mirror(r);
}

void Entity::mirror_about_plane(const Vector3& point, const Vector3& normal) {
  // The reflection formula needs a unit normal, and k must be measured with that same vector.
  // Point (0, 0, 2) with normal (0, 0, 5) gives k = 2, so z becomes 4 - z.
  const Vector3 n = normal.normalize();
  apply_mirror(geometry::reflection(n, n.dot(point)));
}

}  // namespace drevanto::entities
