// Bounding boxes and translation of every entity kind, from the record alone.
#include <cmath>
#include <numbers>
#include <variant>

#include "entities/entity_visit.hpp"
#include "entities/geometry_kinds.hpp"

namespace drevanto::entities {
namespace geometry {

namespace {
// A NaN loses to a number, so min_num(NaN, 3) is 3; the result is NaN only when both are. One bad
// coordinate therefore does not spoil a box.
double min_num(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : (b < a ? b : a)); }
double max_num(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : (b > a ? b : a)); }
}  // namespace

void BoxBuilder::add(const Vector3& p) {
  // The first point sets both corners. Starting from the zero box instead would pull the origin
  // into every result.
  if (empty_) {
    box_ = {p, p};
    empty_ = false;
    return;
  }
  box_.min = {min_num(box_.min.x, p.x), min_num(box_.min.y, p.y), min_num(box_.min.z, p.z)};
  box_.max = {max_num(box_.max.x, p.x), max_num(box_.max.y, p.y), max_num(box_.max.z, p.z)};
}

// An offset has no position, so turning it into the object axes is enough and no origin is needed.
// With normal (0, 0, -1) the world offset (5, 0, 2) becomes (-5, 0, -2).
Vector3 ocs_offset(const Vector3& d, const Vector3& normal) {
  return Matrix3::arbitrary_axis(normal).wcs_to_ocs(d);
}

namespace {


// The points may come in any order: the builder sorts each coordinate, so opposite corners need
// not be given as lowest and highest.
template <class... P>
BoundingBox3D box_of(const P&... p) {
  BoxBuilder b;
  (b.add(p), ...);
  return b.box();
}

// `get` picks the position out of an element, which lets vertex records and plain points share
// this loop.
template <class Range, class Get>
BoundingBox3D box_of_range(const Range& r, Get get) {
  BoxBuilder b;
  for (const auto& v : r) b.add(get(v));
  return b.box();
}

// Points formed in object coordinates; an empty list stays the zero box.
BoundingBox3D through_ocs(const BoxBuilder& b, const Vector3& normal) {
  if (b.empty()) return {};
  return BoundingBox3D::ocs_to_wcs(b.box(), normal);
}

Vector3 unit_normal(const Vector3& n) { return n.normalize(); }

// A point of the circle is centre + r (cos t ax + sin t ay), so its furthest reach along x is r
// times hypot(ax.x, ay.x), and the same for y and z. For normal Z and radius 2 this gives (2, 2,
// 0); a tilted circle gets an exact box too, with no sampling.
BoundingBox3D circle_box(const Circle& c) {
  const Matrix3 f = Matrix3::arbitrary_axis(c.normal);
  const Vector3 centre = f.ocs_to_wcs(c.center);
  const Vector3 ax = f.column(0), ay = f.column(1);
  const Vector3 e{c.radius * std::hypot(ax.x, ay.x), c.radius * std::hypot(ax.y, ay.y),
                  c.radius * std::hypot(ax.z, ay.z)};
  const Vector3 t = unit_normal(c.normal) * c.thickness;
  // The thickness moves the whole circle along its normal, so both end circles are boxed. With no
  // thickness the last two points repeat the first two.
  return box_of(centre - e, centre + e, centre + t - e, centre + t + e);
}

// An arc reaches furthest at its ends or where a world coordinate turns back. The angles of those
// turns are found first, and those within the sweep are added to the two ends.
BoundingBox3D arc_box(const Arc& a) {
  const Matrix3 f = Matrix3::arbitrary_axis(a.normal);
  const Vector3 ax = f.column(0), ay = f.column(1);
  // The x coordinate varies as ax.x cos t + ay.x sin t, which peaks at atan2(ay.x, ax.x) and is
  // lowest half a turn later. For normal Z this gives 0 and pi for x, pi/2 and 3 pi/2 for y.
  const double tx = std::atan2(ay.x, ax.x), ty = std::atan2(ay.y, ax.y), tz = std::atan2(ay.z, ax.z);
  const double extremes[6] = {tx, tx + std::numbers::pi, ty, ty + std::numbers::pi, tz, tz + std::numbers::pi};
  double sweep = a.end_angle - a.start_angle;
  // An arc from 350 to 10 degrees gives -340, which becomes a sweep of 20.
  if (sweep < 0.0) sweep += kTwoPi;
  // The limit lies 1e-12 below a whole turn, so rounding does not make a closed arc look open.
  // Equal start and end angles give a sweep of 0 and do not count as full.
  const bool full = sweep >= 6.283185307178586;
  const Vector3 n = unit_normal(a.normal);
  BoxBuilder b;
  const auto add = [&](double t) {
    const Vector3 p = f.ocs_to_wcs({a.center.x + a.radius * std::cos(t), a.center.y + a.radius * std::sin(t), a.center.z});
    b.add(p);
    // With a thickness, each angle also adds the matching point on the far rim.
    if (a.thickness != 0.0) b.add(p + n * a.thickness);
  };
  add(a.start_angle);
  add(a.end_angle);
  for (const double t : extremes) {
    if (!full) {
      // The extreme's angle measured from the start. fmod keeps the sign of its first argument, so
      // a negative rest needs a turn added. For the arc from 350 to 10 degrees the extreme at 0
      // gives -350, then 10, which lies within the sweep of 20.
      double r = std::fmod(t - a.start_angle, kTwoPi);
      if (r < 0.0) r += kTwoPi;
      // Written as a negation so that a NaN angle is skipped as well.
      if (!(r <= sweep + 1e-12)) continue;
    }
    add(t);
  }
  return b.box();
}

// Width and height are laid along the object axes from the insertion point; the normal then takes
// that box to world coordinates.
BoundingBox3D text_box(const Vector3& ins, double width, double height, const Vector3& normal) {
  return BoundingBox3D::ocs_to_wcs({ins, {ins.x + width, ins.y + height, ins.z}}, normal);
}

BoundingBox3D tolerance_box(const Tolerance& t) {
  std::size_t breaks = 0;
  // `i + 1 < size` rather than `i < size - 1`: the size is unsigned, and subtracting from an empty
  // text would wrap round.
  for (std::size_t i = 0; i + 1 < t.text.size(); ++i)
    if (t.text[i] == '^' && t.text[i + 1] == 'J') {
      ++breaks;
      // Steps over the J, so that a break is counted as one pair.
      ++i;
    }
  const double lines = 1.0 + static_cast<double>(breaks);
  // An estimate of 0.6 text heights per byte, with the break marks counted as well. The text
  // "ab^Jcd" at height 2 has six bytes and two lines: width 7.2 and half height 2, so the box runs
  // from 0.72 left of the point to 7.2 right of it.
  const double width = t.text_height * static_cast<double>(t.text.size()) * 0.6;
  const Vector3& p = t.insertion_point;
  const double half = t.text_height * lines / 2.0;
  return {{p.x - 0.1 * width, p.y - half, p.z}, {p.x + width, p.y + half, p.z}};
}

BoundingBox3D table_box(const Table& t) {
  // Too short a vector has no usable direction and gives the fallback. A NaN length fails the
  // comparison and ends there too.
  const auto unit_or = [](const Vector3& v, const Vector3& fallback) {
    const double l = v.length();
    return l > 1e-12 ? v * (1.0 / l) : fallback;
  };
  const Vector3 x = unit_or(t.horizontal_direction, {1.0, 0.0, 0.0});
  const Vector3 z = unit_or(t.normal, {0.0, 0.0, 1.0});
  // The direction in which rows follow each other. With the default axes the cross product is (0,
  // -1, 0), so the table grows downwards from its insertion point. If the axes are parallel the
  // product vanishes and the fallback applies.
  const Vector3 c = unit_or(Vector3::cross(x, z), {0.0, -1.0, 0.0});
  double w = 0.0, h = 0.0;
  for (const auto& col : t.columns) w += col.width;
  for (const auto& row : t.rows) h += row.height;
  const Vector3& i = t.insertion_point;
  // All four corners are needed, because a turned table can have its extremes at any of them.
  // Columns of 3 and 5 with two rows of 1 reach 8 to the right and 2 down; without rows or columns
  // the box shrinks to the insertion point.
  return box_of(i, i + x * w, i + c * h, i + x * w + c * h);
}

// The vectors span one unit of `size`, not the whole image: u = (0.5, 0, 0) with a size.x of 100
// makes an edge of 50. All four corners are added, as u and v may be turned or skewed.
BoundingBox3D image_box(const Vector3& p, const Vector3& u, const Vector3& v, const Vector2& size) {
  return box_of(p, p + u * size.x, p + u * size.x + v * size.y, p + v * size.y);
}

void add_wires(BoxBuilder& b, const std::vector<Wire>& wires) {
  for (const auto& w : wires)
    for (const auto& p : w.points) b.add(p);
}

// The box comes from the wires alone and the modeler payload is not read, so a body without wires
// has the zero box.
BoundingBox3D acis_box(const AcisData& acis) {
  BoxBuilder b;
  add_wires(b, acis.wires);
  return b.box();
}

BoundingBox3D multileader_box(const MultiLeader& ml) {
  BoxBuilder b;
  // The base point is always added, so a leader without lines still has a place.
  b.add(ml.context.base_point);
  for (const auto& root : ml.context.leader_roots)
    for (const auto& line : root.lines)
      for (const auto& p : line.points) b.add(p);
  return b.box();
}

BoundingBox3D extended_box(const ExtendedEntity& e) {
  switch (e.extended_kind) {
    case ExtendedEntityKind::SectionObject: {
      // As for the other kinds below, the body is optional, and the zero box is returned when it
      // is absent.
      if (!e.section_object) return {};
      BoxBuilder b;
      for (const auto& p : e.section_object->section_vertices) b.add(p);
      for (const auto& p : e.section_object->back_line_vertices) b.add(p);
      return b.box();
    }
    case ExtendedEntityKind::ArcAlignedText:
      return e.arc_aligned_text ? box_of(e.arc_aligned_text->center) : BoundingBox3D{};
    case ExtendedEntityKind::RText:
      return e.rtext ? box_of(e.rtext->insertion_point) : BoundingBox3D{};
    case ExtendedEntityKind::PositionMarker:
      return e.position_marker ? box_of(e.position_marker->position) : BoundingBox3D{};
    case ExtendedEntityKind::PointCloud:
      // These extents are used as they stand, while the kind below holds its extents in its own
      // axes.
      return e.point_cloud ? box_of(e.point_cloud->extents_min, e.point_cloud->extents_max) : BoundingBox3D{};
    case ExtendedEntityKind::PointCloudEx: {
      if (!e.point_cloud_ex) return {};
      const auto& p = *e.point_cloud_ex;
      BoxBuilder b;
      // The three bits of `i` choose the upper or lower bound per axis, which visits all eight
      // corners: i = 5 takes the upper x, the lower y and the upper z. Two corners would not do,
      // as the axes may be turned.
      for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? p.extents_max.x : p.extents_min.x;
        const double y = (i & 2) ? p.extents_max.y : p.extents_min.y;
        const double z = (i & 4) ? p.extents_max.z : p.extents_min.z;
        b.add(p.ucs_origin + p.ucs_x_axis * x + p.ucs_y_axis * y + p.ucs_z_axis * z);
      }
      return b.box();
    }
    default:
      return {};
  }
}

BoundingBox3D box(const Entity& entity) {
  // The return type is spelled out because several branches return a braced list, from which a
  // lambda cannot deduce one.
  return visit_entity(entity, [](const auto& e) -> BoundingBox3D {
    using K = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<K, Point>) {
      return {e.location, e.location};
    } else if constexpr (std::is_same_v<K, Line>) {
      return box_of(e.start, e.end);
    } else if constexpr (std::is_same_v<K, Circle>) {
      return circle_box(e);
    } else if constexpr (std::is_same_v<K, Arc>) {
      return arc_box(e);
    } else if constexpr (std::is_same_v<K, Ellipse>) {
      const double r = e.major_axis.length();
      // The longer half axis serves x and y alike, so turning the ellipse in the XY plane does not
      // change its box. With a major axis of 4, a ratio of 0.5 gives 4 and a ratio of 1.5 gives 6.
      const double r2 = std::fmax(r, e.ratio * r);
      return {{e.center.x - r2, e.center.y - r2, e.center.z}, {e.center.x + r2, e.center.y + r2, e.center.z}};
    } else if constexpr (std::is_same_v<K, Polyline> || std::is_same_v<K, Polyline3D> ||
                         std::is_same_v<K, PolyfaceMesh> || std::is_same_v<K, PolygonMesh>) {
      return box_of_range(e.vertices, [](const auto& v) { return v.location; });
    } else if constexpr (std::is_same_v<K, Polyline2D>) {
      BoxBuilder b;
      for (const auto& v : e.vertices) b.add(v.location);
      return through_ocs(b, e.normal);
    } else if constexpr (std::is_same_v<K, LwPolyline>) {
      BoxBuilder b;
      // The vertices are flat object points; the elevation supplies their common z before the
      // normal is applied.
      for (const Vector2& p : e.vertices.locations()) b.add({p.x, p.y, e.elevation});
      return through_ocs(b, e.normal);
    } else if constexpr (std::is_same_v<K, Text>) {
      return text_box(e.insertion_point, estimated_text_width(e.value, e.height, e.width_factor), e.height, e.normal);
    } else if constexpr (std::is_same_v<K, AttributeDefinition> || std::is_same_v<K, AttributeEntity>) {
      return text_box(e.insertion_point, e.estimated_width(), e.height, e.normal);
    } else if constexpr (std::is_same_v<K, MText>) {
      // Without a rectangle height, two text heights stand in for it: a height of 2.5 gives 5.
      const double h = e.rectangle_height ? *e.rectangle_height : 2.0 * e.height;
      const Vector3& p = e.insertion_point;
      return {p, {p.x + e.rectangle_width, p.y + h, p.z}};
    } else if constexpr (std::is_same_v<K, Spline>) {
      // Control points are preferred: with positive weights the curve stays within their hull, so
      // their box encloses it. Fit points only lie on the curve and serve when there are no
      // control points.
      if (!e.control_points.empty()) return box_of_range(e.control_points, [](const Vector3& p) { return p; });
      return box_of_range(e.fit_points, [](const Vector3& p) { return p; });
    } else if constexpr (std::is_same_v<K, Helix>) {
      if (!e.spline.control_points.empty())
        return box_of_range(e.spline.control_points, [](const Vector3& p) { return p; });
      return box_of_range(e.spline.fit_points, [](const Vector3& p) { return p; });
    } else if constexpr (std::is_same_v<K, Dimension>) {
      return dimension_box(e);
    } else if constexpr (std::is_same_v<K, Hatch>) {
      return hatch_box(e);
    } else if constexpr (std::is_same_v<K, Solid>) {
      BoxBuilder b;
      for (const auto& p : e.corners()) b.add(p);
      return through_ocs(b, e.normal);
    } else if constexpr (std::is_same_v<K, Face3D>) {
      return box_of_range(e.corners(), [](const Vector3& p) { return p; });
    } else if constexpr (std::is_same_v<K, Insert>) {
      return {e.insertion_point, e.insertion_point};
    } else if constexpr (std::is_same_v<K, Block>) {
      return {e.base_point, e.base_point};
    } else if constexpr (std::is_same_v<K, Ray>) {
      // A ray has no end, so 1e10 times its direction stands in for infinity; the construction
      // line below is extended both ways.
      return box_of(e.base_point, e.base_point + e.direction * 1e10);
    } else if constexpr (std::is_same_v<K, XLine>) {
      return box_of(e.base_point - e.direction * 1e10, e.base_point + e.direction * 1e10);
    } else if constexpr (std::is_same_v<K, Viewport>) {
      return {{e.center.x - e.width / 2.0, e.center.y - e.height / 2.0, 0.0},
              {e.center.x + e.width / 2.0, e.center.y + e.height / 2.0, 0.0}};
    } else if constexpr (std::is_same_v<K, Leader> || std::is_same_v<K, Mesh>) {
      return box_of_range(e.vertices, [](const Vector3& p) { return p; });
    } else if constexpr (std::is_same_v<K, MultiLeader>) {
      return multileader_box(e);
    } else if constexpr (std::is_same_v<K, MLine>) {
      return box_of_range(e.vertices, [](const MLineVertex& v) { return v.position; });
    } else if constexpr (std::is_same_v<K, RasterImage> || std::is_same_v<K, Wipeout>) {
      return image_box(e.insertion_point, e.u_vector, e.v_vector, e.size);
    } else if constexpr (std::is_same_v<K, Solid3D> || std::is_same_v<K, Region> || std::is_same_v<K, Body> ||
                         std::is_same_v<K, Surface>) {
      return acis_box(e.acis);
    } else if constexpr (std::is_same_v<K, Table>) {
      return table_box(e);
    } else if constexpr (std::is_same_v<K, Tolerance>) {
      return tolerance_box(e);
    } else if constexpr (std::is_same_v<K, Shape>) {
      // Half of the size goes to each side of the insertion point, with the relative scale applied
      // to x alone and the thickness to z, all in object coordinates. The builder sorts the
      // corners, so a negative scale or thickness does no harm.
      const Vector3& p = e.insertion_point;
      const double hx = e.size * e.relative_x_scale / 2.0;
      BoxBuilder b;
      b.add({p.x - hx, p.y - e.size / 2.0, p.z});
      b.add({p.x + hx, p.y + e.size / 2.0, p.z + e.thickness});
      return through_ocs(b, e.normal);
    } else if constexpr (std::is_same_v<K, Underlay>) {
      // Without a clip boundary the insertion point is the only position used.
      if (e.clip_boundary.empty()) return {e.insertion_point, e.insertion_point};
      return box_of_range(e.world_clip_boundary(), [](const Vector3& p) { return p; });
    } else if constexpr (std::is_same_v<K, Ole2Frame>) {
      return box_of(e.upper_left, e.lower_right);
    } else if constexpr (std::is_same_v<K, Light>) {
      return {e.position, e.position};
    } else if constexpr (std::is_same_v<K, SectionSymbol>) {
      // The point list takes precedence; the two flat end positions, placed at z = 0, are used
      // only when it is empty.
      if (!e.points.empty()) return box_of_range(e.points, [](const SectionSymbolPoint& p) { return p.position; });
      return box_of(Vector3{e.first_position.x, e.first_position.y, 0.0},
                    Vector3{e.last_position.x, e.last_position.y, 0.0});
    } else if constexpr (std::is_same_v<K, ViewBorder>) {
      return {{e.first_corner.x, e.first_corner.y, 0.0}, {e.second_corner.x, e.second_corner.y, 0.0}};
    } else if constexpr (std::is_same_v<K, ExtendedEntity>) {
      return extended_box(e);
    } else {
      // Makes a new kind fail to compile until it gets a branch here, instead of silently
      // receiving the zero box.
      static_assert(std::is_same_v<K, BlockEnd> || std::is_same_v<K, Seqend> || std::is_same_v<K, UnknownEntity>);
      return {};
    }
  });
}

// --- translation ---

void move(Vector3& p, const Vector3& d) { p = p + d; }
void move_xy(Vector2& p, const Vector3& d) { p = p + Vector2{d.x, d.y}; }

void move_attribute(AttributeText& a, const Vector3& d) {
  // Each attribute is turned by its own normal, which need not be that of the insert holding it.
  const Vector3 o = ocs_offset(d, a.normal);
  move(a.insertion_point, o);
  move(a.alignment_point, o);
}

void move_wires(std::vector<Wire>& wires, const Vector3& d) {
  for (auto& w : wires)
    for (auto& p : w.points) move(p, d);
}

template <class K>
void move_acis(K& k, const Vector3& d) {
  move(k.point, d);
  // The payload takes the move as a matrix, while the wires and silhouettes kept beside it are
  // moved point by point. All of them must shift together, since the box is built from the wires.
  k.acis.apply_transform(Matrix4::translation(d));
  move_wires(k.acis.wires, d);
  for (auto& s : k.acis.silhouettes) {
    move(s.target, d);
    move_wires(s.wires, d);
  }
}

void move_pairs(std::vector<StartEndPointPair>& pairs, const Vector3& d) {
  for (auto& p : pairs) {
    move(p.start, d);
    move(p.end, d);
  }
}

void move_extended(ExtendedEntity& e, const Vector3& d) {
  switch (e.extended_kind) {
    case ExtendedEntityKind::SectionObject:
      if (e.section_object) {
        for (auto& p : e.section_object->section_vertices) move(p, d);
        for (auto& p : e.section_object->back_line_vertices) move(p, d);
      }
      break;
    case ExtendedEntityKind::ArcAlignedText:
      if (e.arc_aligned_text) move(e.arc_aligned_text->center, d);
      break;
    case ExtendedEntityKind::RText:
      if (e.rtext) move(e.rtext->insertion_point, d);
      break;
    case ExtendedEntityKind::PositionMarker:
      if (e.position_marker) move(e.position_marker->position, d);
      break;
    case ExtendedEntityKind::PointCloud:
      if (e.point_cloud) {
        // The extents are positions here, as the box shows, so they move along with the two
        // origins.
        move(e.point_cloud->origin, d);
        move(e.point_cloud->extents_min, d);
        move(e.point_cloud->extents_max, d);
        move(e.point_cloud->ucs_origin, d);
      }
      break;
    case ExtendedEntityKind::PointCloudEx:
      // The extents of this kind are measured from the origin along its own axes. Moving the
      // origin carries them along; moving them too would shift the cloud twice.
      if (e.point_cloud_ex) move(e.point_cloud_ex->ucs_origin, d);
      break;
    default:
      break;
  }
}

// The offset is in world coordinates. Kinds that store world points add it directly, and those
// that store object points turn it by their normal first. Each branch must use the same system as
// the readers of that record.
void translate(Entity& entity, const Vector3& d) {
  visit_entity_mut(entity, [&](auto& e) {
    using K = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<K, Point>) {
      move(e.location, d);
    } else if constexpr (std::is_same_v<K, Line>) {
      move(e.start, d);
      move(e.end, d);
    } else if constexpr (std::is_same_v<K, Circle> || std::is_same_v<K, Arc>) {
      // Circle and arc centres are object points, unlike the ellipse centre below.
      move(e.center, ocs_offset(d, e.normal));
    } else if constexpr (std::is_same_v<K, Ellipse>) {
      move(e.center, d);
    } else if constexpr (std::is_same_v<K, Polyline> || std::is_same_v<K, Polyline3D> ||
                         std::is_same_v<K, PolyfaceMesh> || std::is_same_v<K, PolygonMesh>) {
      for (auto& v : e.vertices) move(v.location, d);
    } else if constexpr (std::is_same_v<K, Polyline2D>) {
      const Vector3 o = ocs_offset(d, e.normal);
      for (auto& v : e.vertices) move(v.location, o);
    } else if constexpr (std::is_same_v<K, LwPolyline>) {
      const Vector3 o = ocs_offset(d, e.normal);
      for (Vector2& p : e.vertices.locations()) move_xy(p, o);
      // The flat vertices have no z, so that part of the turned offset goes into the elevation.
      // With normal (0, 0, -1) an offset of (1, 2, 3) moves the vertices by (-1, 2) and the
      // elevation by -3.
      e.elevation += o.z;
    } else if constexpr (std::is_same_v<K, Text>) {
      const Vector3 o = ocs_offset(d, e.normal);
      move(e.insertion_point, o);
      // The second point is optional for plain text, whereas attributes always have one.
      if (e.alignment_point) move(*e.alignment_point, o);
    } else if constexpr (std::is_same_v<K, AttributeDefinition> || std::is_same_v<K, AttributeEntity>) {
      move_attribute(e, d);
    } else if constexpr (std::is_same_v<K, MText> || std::is_same_v<K, RasterImage> || std::is_same_v<K, Wipeout> ||
                         std::is_same_v<K, Table> || std::is_same_v<K, Tolerance> || std::is_same_v<K, Underlay>) {
      move(e.insertion_point, d);
    } else if constexpr (std::is_same_v<K, Spline>) {
      for (auto& p : e.control_points) move(p, d);
      for (auto& p : e.fit_points) move(p, d);
    } else if constexpr (std::is_same_v<K, Helix>) {
      for (auto& p : e.spline.control_points) move(p, d);
      for (auto& p : e.spline.fit_points) move(p, d);
      // The axis and start points describe the same curve as the spline points, so they must move
      // together or the two descriptions drift apart.
      move(e.axis_base_point, d);
      move(e.start_point, d);
    } else if constexpr (std::is_same_v<K, Dimension>) {
      dimension_translate(e, d);
    } else if constexpr (std::is_same_v<K, Hatch>) {
      hatch_translate(e, d);
    } else if constexpr (std::is_same_v<K, Solid>) {
      const Vector3 o = ocs_offset(d, e.normal);
      for (Vector3* p : {&e.first_corner, &e.second_corner, &e.third_corner, &e.fourth_corner}) move(*p, o);
    } else if constexpr (std::is_same_v<K, Face3D>) {
      for (Vector3* p : {&e.first_corner, &e.second_corner, &e.third_corner, &e.fourth_corner}) move(*p, d);
    } else if constexpr (std::is_same_v<K, Insert>) {
      const Matrix3 f = Matrix3::arbitrary_axis(e.normal);
      // Goes to world coordinates, adds the offset there and comes back, since the stored point
      // lies in the axes of the normal.
      e.insertion_point = f.wcs_to_ocs(f.ocs_to_wcs(e.insertion_point) + d);
      // Attributes hold positions of their own and do not follow the insert unless they are moved
      // here.
      for (auto& a : e.attributes) move_attribute(a, d);
    } else if constexpr (std::is_same_v<K, Block>) {
      move(e.base_point, d);
    } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
      move(e.base_point, d);
    } else if constexpr (std::is_same_v<K, Viewport>) {
      move(e.center, d);
    } else if constexpr (std::is_same_v<K, Leader>) {
      for (auto& p : e.vertices) move(p, d);
      move(e.block_offset, d);
      move(e.annotation_offset, d);
    } else if constexpr (std::is_same_v<K, MultiLeader>) {
      auto& c = e.context;
      for (Vector3* p : {&c.base_point, &c.text_location, &c.block_location, &c.plane_origin}) move(*p, d);
      for (auto& root : c.leader_roots) {
        move(root.last_line_point, d);
        move_pairs(root.breaks, d);
        for (auto& line : root.lines) {
          for (auto& p : line.points) move(p, d);
          // The accessor creates the extras when there are none, so the test comes first: a line
          // without point pairs must not be given an empty block by a move.
          if (line.extras && !line.extras->point_pairs.empty()) move_pairs(line.extras.value_or_emplace().point_pairs, d);
        }
      }
    } else if constexpr (std::is_same_v<K, MLine>) {
      move(e.start_point, d);
      for (auto& v : e.vertices) move(v.position, d);
    } else if constexpr (std::is_same_v<K, Mesh>) {
      for (auto& p : e.vertices) move(p, d);
    } else if constexpr (std::is_same_v<K, Solid3D> || std::is_same_v<K, Region> || std::is_same_v<K, Body>) {
      move_acis(e, d);
    } else if constexpr (std::is_same_v<K, Surface>) {
      // The matrix is held by rows (t[4 * row + col]), as the transform reads it: the move is
      // the translation times it, column by column, each column scaled by its projective row.
      if (auto* loft = std::get_if<LoftedSurfaceParameters>(&e.parameters))
        for (std::size_t c = 0; c < 4; ++c) {
          // The entry of this column in the last row. For the usual last row 0, 0, 0, 1 only the
          // fourth column changes: an offset of (5, 0, 0) adds 5 to transform[3] and leaves the
          // turning part alone.
          const double w = loft->transform[12 + c];
          loft->transform[c] += d.x * w;
          loft->transform[4 + c] += d.y * w;
          loft->transform[8 + c] += d.z * w;
        }
      move_acis(e, d);
    } else if constexpr (std::is_same_v<K, Shape>) {
      move(e.insertion_point, ocs_offset(d, e.normal));
    } else if constexpr (std::is_same_v<K, Ole2Frame>) {
      move(e.upper_left, d);
      move(e.lower_right, d);
    } else if constexpr (std::is_same_v<K, Light>) {
      move(e.position, d);
      // The target moves with the position, which keeps the light's direction and distance.
      move(e.target, d);
    } else if constexpr (std::is_same_v<K, SectionSymbol>) {
      for (auto& p : e.points) move(p.position, d);
      // These positions are flat, so the z part of the offset does not reach them.
      move_xy(e.first_position, d);
      move_xy(e.last_position, d);
    } else if constexpr (std::is_same_v<K, ViewBorder>) {
      move_xy(e.first_corner, d);
      move_xy(e.second_corner, d);
      move_xy(e.point, d);
    } else if constexpr (std::is_same_v<K, ExtendedEntity>) {
      move_extended(e, d);
    } else {
      // As in the box, this stops a new kind from compiling until its translation is decided. The
      // three kinds named here are left unchanged by a move.
      static_assert(std::is_same_v<K, BlockEnd> || std::is_same_v<K, Seqend> || std::is_same_v<K, UnknownEntity>);
    }
  });
}

}  // namespace
}  // namespace geometry

BoundingBox3D Entity::bounding_box() const { return geometry::box(*this); }
void Entity::translate(const Vector3& offset) { geometry::translate(*this, offset); }

}  // namespace drevanto::entities
