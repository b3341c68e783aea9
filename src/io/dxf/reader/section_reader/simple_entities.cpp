// POINT, LINE, CIRCLE, ARC, ELLIPSE, RAY, XLINE, SOLID, TRACE, 3DFACE and SHAPE records.
#include "entities/arc.hpp"
#include "entities/circle.hpp"
#include "entities/ellipse.hpp"
#include "entities/face_3d.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"
#include "entities/ray.hpp"
#include "entities/shape.hpp"
#include "entities/solid.hpp"
#include "entities/xline.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// For an lvalue argument T is deduced as a reference, so decay_t is needed to name the plain
// entity type. An rvalue is moved into the shared object.
template <class T>
EntityReadResult boxed(T&& e) {
  return document::EntityPtr(std::make_shared<std::decay_t<T>>(std::forward<T>(e)));
}

// Layer, colour and line weight held back to the end of the record: the layer is "0" without
// group 8, and a true colour (420) wins over group 62 whatever their order.
struct KeptApart {
  std::string layer = "0";
  std::optional<Color> aci;
  std::optional<LineWeight> weight;

  // True means the pair is used up and the caller must go no further with it: for group 8 its text
  // has already been moved out. Pass the same with_weight here and to apply, otherwise a weight is
  // either lost or overwritten with by-layer.
  bool take(DxfCodePair& p, bool with_weight) {
    switch (p.code) {
      case 8: layer = std::move(p.value); return true;
      case 62:
        if (const auto v = p.as_int16()) aci = Color::from_index(*v);
        return true;
      case 370:
        // Refusing the pair sends it on to the caller's common routine, which is how rays and
        // construction lines treat their weight.
        if (!with_weight) return false;
        if (const auto v = p.as_int16()) weight = LineWeight::from_dxf_value(*v);
        return true;
      default: return false;
    }
  }
  // Call this once, after the last pair, because it moves the layer text out.
  void apply(entities::EntityCommon& c, bool with_weight) {
    c.layer = std::move(layer);
    // By now the common routine has seen the rest of the record, so a true colour found here
    // stands and the held index gives way.
    if (aci && !c.color.is_true_color()) c.color = *aci;
    // With no readable 370 the weight is set to by-layer, whatever the common part held before.
    if (with_weight) c.line_weight = weight.value_or(LineWeight::by_layer());
  }
};

// The common routine for a pair the kind does not take; its answer does not matter here.
// Four corners; the fourth repeats the third when not given.
struct Corners {
  PointAccumulator a[4];
  bool take(const DxfCodePair& p) {
    const auto slot = point_index_of_code(p.code);
    // Slots 0 to 3 index the array. A higher one is refused before it can reach past the end, and
    // the pair stays free for the caller.
    if (!slot || *slot > 3) return false;
    a[*slot].take(p);
    return true;
  }
  // Must wait for the end of the record, since each corner arrives as separate coordinate pairs
  // and the fourth may depend on the third.
  void apply(Vector3& c1, Vector3& c2, Vector3& c3, Vector3& c4) const {
    a[0].apply_to(c1);
    a[1].apply_to(c2);
    a[2].apply_to(c3);
    // An incomplete fourth corner counts as not given. A triangle with corners A, B, C therefore
    // ends as A, B, C, C, and if the third is incomplete too, the fourth becomes a default
    // Vector3.
    if (a[3].complete())
      c4 = a[3].value();
    else
      c4 = a[2].complete() ? a[2].value() : Vector3{};
  }
};

}  // namespace

namespace {

using entities::Arc;
using entities::Circle;
using entities::Ellipse;
using entities::Line;
using entities::Point;

// Radians like every angle of the model; the driver turns 50 into degrees once.
constexpr std::array<FieldRow<Point>, 4> kPointFields{{
    {10, FieldKind::Point, &Point::location},
    {210, FieldKind::Point, &Point::normal},
    {39, FieldKind::Real, &Point::thickness},
    {50, FieldKind::Angle, &Point::x_axis_angle},
}};

constexpr std::array<FieldRow<Line>, 4> kLineFields{{
    {10, FieldKind::Point, &Line::start},
    {11, FieldKind::Point, &Line::end},
    {210, FieldKind::Point, &Line::normal},
    {39, FieldKind::Real, &Line::thickness},
}};

constexpr std::array<FieldRow<Circle>, 4> kCircleFields{{
    {10, FieldKind::Point, &Circle::center},
    {210, FieldKind::Point, &Circle::normal},
    {39, FieldKind::Real, &Circle::thickness},
    {40, FieldKind::Real, &Circle::radius},
}};

// The angles 50 and 51 use the Angle kind because DXF writes them in degrees, while the radius is
// a plain Real.
constexpr std::array<FieldRow<Arc>, 6> kArcFields{{
    {10, FieldKind::Point, &Arc::center},
    {210, FieldKind::Point, &Arc::normal},
    {39, FieldKind::Real, &Arc::thickness},
    {40, FieldKind::Real, &Arc::radius},
    {50, FieldKind::Angle, &Arc::start_angle},
    {51, FieldKind::Angle, &Arc::end_angle},
}};

// Groups 41 and 42 are Real and not Angle: DXF gives ellipse parameters in radians already, so a
// full ellipse runs from 0 to about 6.283 and must not be converted again.
constexpr std::array<FieldRow<Ellipse>, 6> kEllipseFields{{
    {10, FieldKind::Point, &Ellipse::center},
    {11, FieldKind::Point, &Ellipse::major_axis},
    {210, FieldKind::Point, &Ellipse::normal},
    {40, FieldKind::Real, &Ellipse::ratio},
    {41, FieldKind::Real, &Ellipse::start_parameter},
    {42, FieldKind::Real, &Ellipse::end_parameter},
}};

// The entity type and the row count are both deduced from the table passed in, so choosing the
// table chooses the entity. A field whose group is missing keeps the default of T.
template <class T, std::size_t N>
EntityReadResult read_by_table(SectionReader& sr, const std::array<FieldRow<T>, N>& rows) {
  T e;
  if (auto ok = read_entity_fields(sr, e, rows); !ok) return Unexpected(ok.error());
  return boxed(std::move(e));
}

}  // namespace

EntityReadResult read_point_entity(SectionReader& sr, const EntityReadInput&) { return read_by_table(sr, kPointFields); }
EntityReadResult read_line_entity(SectionReader& sr, const EntityReadInput&) { return read_by_table(sr, kLineFields); }
EntityReadResult read_circle_entity(SectionReader& sr, const EntityReadInput&) {
  return read_by_table(sr, kCircleFields);
}
EntityReadResult read_arc_entity(SectionReader& sr, const EntityReadInput&) { return read_by_table(sr, kArcFields); }
EntityReadResult read_ellipse_entity(SectionReader& sr, const EntityReadInput&) {
  return read_by_table(sr, kEllipseFields);
}

namespace {

template <class T>
EntityReadResult read_infinite_line(SectionReader& sr) {
  // The common data is gathered apart from the entity, because T can only be made once both points
  // have been read.
  entities::EntityCommon c;
  KeptApart kept;
  PointAccumulator base, direction;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (kept.take(p, false)) return {};
    switch (p.code) {
      case 10: case 20: case 30: base.take(p); return {};
      case 11: case 21: case 31: direction.take(p); return {};
      default: return apply_common_entity_pair(sr, p, c);
    }
  });
  if (!ok) return Unexpected(ok.error());
  // This has to come before c is moved into the entity below, or the held layer and colour would
  // be written to a moved-from object.
  kept.apply(c, false);
  // A point lacking some of its coordinates counts as absent: the base then becomes a default
  // Vector3 and the direction the X axis, (1, 0, 0).
  T e = T::make(base.complete() ? base.value() : Vector3{},
                direction.complete() ? direction.value() : Vector3{1.0, 0.0, 0.0});
  e.common = std::move(c);
  return boxed(std::move(e));
}

EntityReadResult read_solid(SectionReader& sr, bool trace) {
  entities::Solid e;
  KeptApart kept;
  Corners corners;
  PointAccumulator normal;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    // The first taker to accept a pair ends its handling. Only pairs refused by both reach the
    // switch, and what is left there goes to the common routine.
    if (kept.take(p, true) || corners.take(p)) return {};
    switch (p.code) {
      case 210: case 220: case 230: normal.take(p); return {};
      case 39: take_real(p, e.thickness); return {};
      default: return apply_common_entity_pair(sr, p, e.common);
    }
  });
  if (!ok) return Unexpected(ok.error());
  kept.apply(e.common, true);
  corners.apply(e.first_corner, e.second_corner, e.third_corner, e.fourth_corner);
  normal.apply_to(e.normal);
  // SOLID and TRACE share one entity type and one reading path; this flag is what keeps them apart
  // afterwards.
  e.is_trace = trace;
  return boxed(std::move(e));
}

}  // namespace

EntityReadResult read_ray_entity(SectionReader& sr, const EntityReadInput&) {
  return read_infinite_line<entities::Ray>(sr);
}
EntityReadResult read_xline_entity(SectionReader& sr, const EntityReadInput&) {
  return read_infinite_line<entities::XLine>(sr);
}
EntityReadResult read_solid_entity(SectionReader& sr, const EntityReadInput&) { return read_solid(sr, false); }
EntityReadResult read_trace_entity(SectionReader& sr, const EntityReadInput&) { return read_solid(sr, true); }

// Works like read_solid but has no cases for a normal or a thickness, so such pairs go to the
// common routine.
EntityReadResult read_face3d_entity(SectionReader& sr, const EntityReadInput&) {
  entities::Face3D e;
  KeptApart kept;
  Corners corners;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (kept.take(p, true) || corners.take(p)) return {};
    if (p.code == 70) {
      // One bit for each of the four edges; higher bits are cut off. A value of 21 is stored as 5,
      // which hides the first and third edges.
      if (const auto v = p.as_int16()) e.invisible_edges = static_cast<std::uint8_t>(*v & 0x0F);
      return {};
    }
    return apply_common_entity_pair(sr, p, e.common);
  });
  if (!ok) return Unexpected(ok.error());
  kept.apply(e.common, true);
  corners.apply(e.first_corner, e.second_corner, e.third_corner, e.fourth_corner);
  return boxed(std::move(e));
}

// Unlike the solids, this reader holds nothing back: layer, colour and weight go straight to the
// common routine in record order.
EntityReadResult read_shape_entity(SectionReader& sr, const EntityReadInput& in) {
  entities::Shape e;
  PointAccumulator at, normal;
  std::optional<std::string> style;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 2: e.name = std::move(p.value); return {};
      // A release-12 record carries the shape's number and its shape file (a text style) by
      // name; both are kept so the shape still names its symbol.
      case 7: style = std::move(p.value); return {};
      case 70:
        if (const auto v = p.as_int16()) e.shape_number = *v;
        return {};
      case 10: case 20: case 30: at.take(p); return {};
      case 210: case 220: case 230: normal.take(p); return {};
      case 39: take_real(p, e.thickness); return {};
      case 40: take_real(p, e.size); return {};
      case 41: take_real(p, e.relative_x_scale); return {};
      case 50: take_angle(p, e.rotation); return {};
      case 51: take_angle(p, e.oblique_angle); return {};
      default: return apply_common_entity_pair(sr, p, e.common);
    }
  });
  if (!ok) return Unexpected(ok.error());
  at.apply_to(e.insertion_point);
  normal.apply_to(e.normal);
  // The name is resolved only after the loop. A style the document does not have leaves
  // style_handle at its default, and the shape is still returned.
  if (style)
    if (auto* s = in.doc.text_styles.get_mut(*style)) {
      // Table records get their handles after the read; one that a shape names gets its own now.
      if (s->handle == 0) s->handle = in.doc.allocate_handle();
      // The new handle was stored in the style record first, so a second shape naming the same
      // style finds it non-zero and shares it instead of drawing another.
      e.style_handle = s->handle;
    }
  return boxed(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
