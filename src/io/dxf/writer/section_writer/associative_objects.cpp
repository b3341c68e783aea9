/*
 * Turns associative objects (actions, dependencies, parameters, constraint groups, dimension
 * associations) and registered-class objects into DXF group codes. write_associative_object writes
 * the record head, then write_body picks a branch by the type held in o.data; small helpers write
 * the shared base parts first and the derived subclasses after them. Many neighbouring fields
 * share code 90, 290 or 330, so a reader tells them apart by position, and the order of the writes
 * is part of the format. The target version held by DxfSectionWriter decides some layouts, mostly
 * at AC1027. A constraint group's nodes can be written in place, in parallel parts, or as slices
 * apart from the record, and these paths share write_node_range so that they give the same text.
 */
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"
#include "io/dxf/writer/section_writer/associative_objects.hpp"

#include <array>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "io/dxf/writer/section_writer/blocks_section.hpp"
#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "io/dxf/writer/section_writer/release_proxies.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "objects/registered_class_envelope.hpp"
#include "objects/associative.hpp"

namespace drevanto::io::dxf::writer {
namespace {

namespace obj = objects;

// Reinterprets the 16 bits as signed, since group values go out signed: 65535 becomes -1 and 2
// stays 2.
std::int16_t i16(std::uint16_t v) { return static_cast<std::int16_t>(v); }


// --- shared sub-records --------------------------------------------------------------------------------

WriteResult write_assoc_value(DxfTextWriter& w, const obj::AssocValue& v) {
  using K = obj::AssocValue::Kind;
  // The value carries its own group code; a code of 0 means none was stored, and each kind then
  // falls back to its default. A Real with code 0 goes out under 40, one with code 140 under 140.
  const std::int16_t c = v.code;
  switch (v.kind) {
    // An empty value writes nothing at all, not even a code, so the field after it follows
    // directly.
    case K::None: return {};
    case K::Real: return w.write_double(c != 0 ? c : 40, v.real);
    case K::Long: return w.write_i32(c != 0 ? c : 90, v.long_value);
    case K::Short: return w.write_i16(c != 0 ? c : 70, v.short_value);
    case K::Byte: return w.write_byte(c != 0 ? c : 280, v.byte_value);
    // Codes 0 and 1 and negative ones all end up as 1 here, while the numeric kinds replace just
    // 0.
    case K::Text: return w.write_string(c >= 2 ? c : 1, v.text);
    // Negative codes also fall back to 330, unlike the numeric kinds, which would pass them on.
    case K::Handle: return w.write_handle(c > 0 ? c : 330, v.handle);
  }
  return {};
}

// Writes one named parameter with its variables. The second count-like 90 is the kind and the
// third is the real count; each variable then gives its value followed by its handle, and a value
// of kind None leaves just the handle.
WriteResult write_assoc_value_param(DxfTextWriter& w, const obj::AssocValueParam& p) {
  DXF_TRY(w.write_i32(90, wrapping_i32(p.param_head)));
  DXF_TRY(w.write_string(1, p.param_name));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.param_kind)));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.variables.size())));
  for (const auto& v : p.variables) {
    DXF_TRY(write_assoc_value(w, v.value));
    DXF_TRY(w.write_handle(330, v.variable_handle));
  }
  return w.write_handle(330, p.param_handle);
}

// Writes a counted handle list whose group code carries ownership: 360 is a hard owner reference,
// 330 a soft pointer. Swapping the codes would change who owns the dependency when the drawing is
// loaded. An empty list is a single 90 with 0.
WriteResult write_flagged(DxfTextWriter& w, const std::vector<obj::AssocActionDependency>& list) {
  DXF_TRY(w.write_i32(90, wrapping_i32(list.size())));
  for (const auto& d : list) DXF_TRY(w.write_handle(d.owned ? 360 : 330, d.dependency_handle));
  return {};
}

// Writes the base part shared by plain actions, networks, variables and constraint groups; their
// own subclass markers must follow it.
WriteResult write_assoc_action(DxfTextWriter& w, const obj::AssocActionData& a) {
  DXF_TRY(w.write_string(100, "AcDbAssocAction"));
  DXF_TRY(w.write_i16(90, i16(a.version)));
  DXF_TRY(w.write_i32(90, wrapping_i32(a.status)));
  DXF_TRY(w.write_handle(330, a.soft_handle));
  DXF_TRY(w.write_handle(360, a.body_handle));
  DXF_TRY(w.write_i32(90, wrapping_i32(a.action_index)));
  DXF_TRY(w.write_i32(90, wrapping_i32(a.second_index)));
  DXF_TRY(write_flagged(w, a.dependencies));
  // The parameter lists belong to version 2 and up, so a lower version ends here and its lists are
  // not written. The test is made on the signed value, as written above: a stored 65535 counts as
  // -1 and ends here too.
  if (static_cast<std::int16_t>(a.version) < 2) return {};
  DXF_TRY(w.write_i16(90, 0));
  DXF_TRY(w.write_i32(90, wrapping_i32(a.owned_params.size())));
  for (const Handle h : a.owned_params) DXF_TRY(w.write_handle(360, h));
  DXF_TRY(w.write_i16(90, 0));
  DXF_TRY(w.write_i32(90, wrapping_i32(a.value_params.size())));
  for (const auto& p : a.value_params) DXF_TRY(write_assoc_value_param(w, p));
  return {};
}

// Writes the base part of the plain, value and geometry dependencies. The latter two add their own
// subclass after trailing_long.
WriteResult write_assoc_dependency(DxfTextWriter& w, const obj::AssocDependencyData& d) {
  DXF_TRY(w.write_string(100, "AcDbAssocDependency"));
  DXF_TRY(w.write_i16(90, i16(d.version)));
  DXF_TRY(w.write_i32(90, wrapping_i32(d.status)));
  for (const bool f : d.dependency_flags) DXF_TRY(w.write_bool(290, f));
  DXF_TRY(w.write_i32(90, wrapping_i32(d.order)));
  DXF_TRY(w.write_handle(330, d.soft_handle_1));
  // The flag tells the reader whether a string follows. It reflects presence, not content: a name
  // that is present but empty gives 290 true and then an empty string.
  DXF_TRY(w.write_bool(290, d.dependency_name.has_value()));
  if (d.dependency_name) DXF_TRY(w.write_string(1, *d.dependency_name));
  DXF_TRY(w.write_handle(330, d.soft_handle_2));
  DXF_TRY(w.write_handle(330, d.soft_handle_3));
  DXF_TRY(w.write_handle(360, d.body_owner_handle));
  return w.write_i32(90, wrapping_i32(d.trailing_long));
}

// Writes the root part that the surface, annotation, array, view and centre mark bodies all begin
// with.
WriteResult write_assoc_action_body(DxfTextWriter& w, std::uint32_t version) {
  DXF_TRY(w.write_string(100, "AcDbAssocActionBody"));
  return w.write_i32(90, wrapping_i32(version));
}

// Writes the optional parameter-based part of an action body, shared by the surface, annotation,
// array and centre mark bodies.
WriteResult write_param_based_action_body(DxfTextWriter& w, const obj::AssocParamBasedBodyData& p) {
  // With nothing held, the whole subclass is left out, marker included, rather than written with
  // zeros. trailing_present is part of the test so that a body holding nothing but a final value
  // is still written.
  if (p.body_long_1 == 0 && p.body_long_2 == 0 && p.body_handles.empty() && p.value_params.empty() &&
      !p.trailing_present)
    return {};
  DXF_TRY(w.write_string(100, "AcDbAssocParamBasedActionBody"));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.body_long_1)));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.body_long_2)));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.body_handles.size())));
  for (const Handle h : p.body_handles) DXF_TRY(w.write_handle(360, h));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.body_long_3)));
  // A count of 0 ends the part, as real drawings write it, unless a final value was read.
  DXF_TRY(w.write_i32(90, wrapping_i32(p.value_params.size())));
  for (const auto& v : p.value_params) DXF_TRY(write_assoc_value_param(w, v));
  // The final value and handle take the place of the parameters and go out just when the count
  // above was 0. With two parameters held, the count is 2, both are written and the trailing pair
  // is not.
  if (p.value_params.empty() && p.trailing_present) {
    DXF_TRY(w.write_i32(90, p.trailing_value));
    DXF_TRY(w.write_handle(330, p.trailing_handle));
  }
  return {};
}

// Writes the root part of the action parameters. It takes the section writer rather than the text
// writer because the layout depends on the target version.
WriteResult write_assoc_action_param(DxfSectionWriter& s, const obj::AssocActionParamData& p) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbAssocActionParam"));
  DXF_TRY(w.write_i16(90, i16(p.version)));
  // Before AC1027 the field does not exist, so it is omitted, not written as 0: an extra 90 would
  // shift the fields behind it.
  if (s.at_least(DxfVersion::AC1027)) DXF_TRY(w.write_i32(90, wrapping_i32(p.param_long)));
  return w.write_string(1, p.param_name);
}

// Writes the parameter head, the single-dependency part and then opens the subclass named by
// marker with its first long. A caller's further fields therefore land inside that subclass and
// must be written straight after this call.
WriteResult write_single_dependency_action_param(DxfSectionWriter& s, const obj::AssocSingleDependencyParamData& p,
                                                 std::string_view marker) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_assoc_action_param(s, p.head));
  DXF_TRY(w.write_string(100, "AcDbAssocSingleDependencyActionParam"));
  DXF_TRY(w.write_i32(90, wrapping_i32(p.param_index)));
  DXF_TRY(w.write_handle(330, p.param_dependency_handle));
  DXF_TRY(w.write_string(100, marker));
  return w.write_i32(90, wrapping_i32(p.param_tail_long));
}

// Writes the compound part used by compound, point, osnap and path parameters and by the hatch
// manager. Its end has three lengths: no tail, a short tail, or a full one.
WriteResult write_compound_action_param(DxfSectionWriter& s, const obj::AssocCompoundParamData& c) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_assoc_action_param(s, c.head));
  DXF_TRY(w.write_string(100, "AcDbAssocCompoundActionParam"));
  DXF_TRY(w.write_i16(90, c.compound_short_1));
  DXF_TRY(w.write_i16(90, c.compound_short_2));
  DXF_TRY(w.write_i32(90, wrapping_i32(c.compound_handles.size())));
  for (const Handle h : c.compound_handles) DXF_TRY(w.write_handle(360, h));
  if (!c.tail_present) return {};
  DXF_TRY(w.write_i16(90, c.tail_short));
  DXF_TRY(w.write_i32(90, wrapping_i32(c.tail_count)));
  DXF_TRY(w.write_handle(330, c.tail_handle));
  // tail_count works as a switch here, not as a repeat count: 0 ends the part after tail_handle,
  // while 1 or 5 both add the same one handle, long and handle.
  if (c.tail_count == 0) return {};
  DXF_TRY(w.write_handle(330, c.tail_handle_2));
  DXF_TRY(w.write_i32(90, wrapping_i32(c.tail_long)));
  return w.write_handle(330, c.tail_handle_3);
}

// Writes the sixteen matrix values in storage order, each under 40, with no count; readers rely on
// there being exactly sixteen.
WriteResult write_transform(DxfTextWriter& w, const std::array<double, 16>& m) {
  for (const double v : m) DXF_TRY(w.write_double(40, v));
  return {};
}

// Writes one array item, without a subclass marker, since array bodies put one before each item
// and the array parameters object does not.
WriteResult write_assoc_array_item(DxfTextWriter& w, const obj::AssocArrayItem& item) {
  for (const std::uint32_t v : item.item_values) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
  // An item that is merely shifted stores three reals under 11, 21 and 31 in place of a full
  // matrix of sixteen.
  if (item.offset_only) {
    DXF_TRY(w.write_double(11, item.offset[0]));
    DXF_TRY(w.write_double(21, item.offset[1]));
    DXF_TRY(w.write_double(31, item.offset[2]));
  } else {
    DXF_TRY(write_transform(w, item.transform));
  }
  if (item.relative_transform) DXF_TRY(write_transform(w, *item.relative_transform));
  if (item.item_handle) DXF_TRY(w.write_handle(330, *item.item_handle));
  // The flag bit decides here, not the optional: when bit 16 is set but no handle is held, a 0
  // handle is written so that the record still matches its flags.
  if (item.item_flags() & 16) DXF_TRY(w.write_handle(330, item.extra_handle.value_or(0)));
  return {};
}

// --- 2D constraint groups --------------------------------------------------------------------------------

WriteResult write_constraint_node_head(DxfSectionWriter& s, const obj::AssocConstraintGroupData& g,
                                       const obj::AssocConstraintNode& n) {
  DxfTextWriter& w = s.w;
  const bool late_flags = s.at_least(DxfVersion::AC1027);
  DXF_TRY(w.write_i32(90, wrapping_i32(n.node_id)));
  if (!late_flags) DXF_TRY(w.write_byte(70, n.node_flags));
  // A node does not hold its connections itself; they are looked up in the group, so g must be the
  // group that n belongs to.
  const std::span<const std::uint32_t> connections = g.connections_of(n);
  DXF_TRY(w.write_i32(90, wrapping_i32(connections.size())));
  for (const std::uint32_t c : connections) DXF_TRY(w.write_i32(90, wrapping_i32(c)));
  // The flags byte moves with the version: before the connection count up to AC1027, after the
  // connections from AC1027 on. Exactly one of the two writes runs.
  if (late_flags) DXF_TRY(w.write_byte(70, n.node_flags));
  return {};
}

// Writes a list led by its count; an empty list gives a single 0.
WriteResult write_longs(DxfTextWriter& w, std::span<const std::uint32_t> list) {
  DXF_TRY(w.write_i32(90, wrapping_i32(list.size())));
  for (const std::uint32_t v : list) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
  return {};
}

// Writes the three fields that the geometric, smooth, dimensional and parallel constraints all
// start with.
WriteResult write_base(DxfTextWriter& w, const obj::ConstraintNodeData& d) {
  DXF_TRY(w.write_i32(90, wrapping_i32(d.base_value)));
  DXF_TRY(w.write_bool(290, d.base_first_flag));
  return w.write_bool(290, d.base_second_flag);
}

// Writes exactly n points starting at index from, filling in default points where the list is
// short. The fixed number matters because no count is written: with two points held, from 0 and n
// 3, the third is a default one.
WriteResult write_points(DxfTextWriter& w, std::span<const Vector3> pts, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i) DXF_TRY(w.write_point3(10, i < pts.size() ? pts[i] : Vector3{}));
  return {};
}
// The two end points of a bounded curve: the start under 10, the end under 11.
WriteResult write_end_points(DxfTextWriter& w, std::span<const Vector3> pts, std::size_t from) {
  // Either end falls back to a default point on its own, so both codes are written even when the
  // list stops after the start.
  DXF_TRY(w.write_point3(10, from < pts.size() ? pts[from] : Vector3{}));
  return w.write_point3(11, from + 1 < pts.size() ? pts[from + 1] : Vector3{});
}
// Same padding rule as write_points: exactly n reals go out, with 0.0 for those not held.
WriteResult write_reals(DxfTextWriter& w, std::span<const double> v, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i) DXF_TRY(w.write_double(40, i < v.size() ? v[i] : 0.0));
  return {};
}

// Before AC1027 a circle holds three reals, not four.
WriteResult write_constraint_node_data(DxfTextWriter& w, const obj::AssocConstraintGroupData& g,
                                       const obj::ConstraintNodeData& d, bool early_layout) {
  using K = obj::ConstraintNodeKind;
  // Points, reals and longs of a node live in lists of the group; these spans are views into them,
  // so the group must stay unchanged while the node is written.
  const std::span<const Vector3> points = g.points_of(d);
  const std::span<const double> reals = g.reals_of(d);
  // Lead fields shared by the constrained geometry kinds: the handle of the geometry and its id.
  auto geometry = [&]() -> WriteResult {
    DXF_TRY(w.write_handle(330, d.geometry_handle));
    return w.write_i32(90, wrapping_i32(d.geometry_id));
  };
  switch (d.kind) {
    // Such a node consists of the head alone, which write_constraint_node_head has already
    // written.
    case K::Unmatched: return {};
    case K::GeometricConstraint: return write_base(w, d);
    case K::G2SmoothConstraint:
      DXF_TRY(write_base(w, d));
      return write_longs(w, g.longs_of(d));
    case K::HelpParameter:
      DXF_TRY(w.write_double(40, g.help_value_of(d)));
      return w.write_bool(290, d.help_flag);
    case K::AngleConstraint:
    case K::RadiusDiameterConstraint:
    case K::DistanceConstraint:
      DXF_TRY(write_base(w, d));
      DXF_TRY(w.write_handle(340, d.handle_1));
      DXF_TRY(w.write_handle(340, d.handle_2));
      DXF_TRY(w.write_byte(280, d.type_byte));
      // The point is optional and specific to distances; when none is held it is left out, not
      // padded.
      if (d.kind == K::DistanceConstraint && !points.empty()) DXF_TRY(w.write_point3(10, points.front()));
      return {};
    case K::ParallelConstraint:
      DXF_TRY(write_base(w, d));
      // Read back for every class but the parallel one: written whenever it is held, zero too.
      if (d.has_extra_long) DXF_TRY(w.write_i32(90, wrapping_i32(d.extra_long_value)));
      return {};
    case K::ConstrainedImplicitPoint:
      DXF_TRY(geometry());
      if (!points.empty()) DXF_TRY(w.write_point3(10, points.front()));
      DXF_TRY(w.write_byte(280, d.type_byte));
      DXF_TRY(w.write_i32(90, wrapping_i32(d.implicit_long_1)));
      return w.write_i32(90, wrapping_i32(d.implicit_long_2));
    case K::ConstrainedPoint:
      DXF_TRY(geometry());
      if (!points.empty()) DXF_TRY(w.write_point3(10, points.front()));
      return {};
    case K::ConstrainedRigidSet:
      DXF_TRY(geometry());
      DXF_TRY(w.write_bool(290, d.geometry_flag));
      // A rigid set has sixteen reals whatever is held; a shorter list is filled with zeros so
      // that the counted longs after it stay in place.
      DXF_TRY(write_reals(w, reals, 0, 16));
      return write_longs(w, g.longs_of(d));
    case K::ConstrainedLine:
      DXF_TRY(geometry());
      return write_points(w, points, 0, 2);
    case K::ConstrainedBoundedLine:
      DXF_TRY(geometry());
      DXF_TRY(write_points(w, points, 0, 2));
      DXF_TRY(w.write_bool(290, d.geometry_flag));
      // A bounded line uses four points: 0 and 1 are the same pair a plain line writes, 2 and 3
      // are its ends.
      return write_end_points(w, points, 2);
    case K::ConstrainedCircle:
    case K::ConstrainedArc:
      DXF_TRY(geometry());
      DXF_TRY(write_points(w, points, 0, 3));
      // The shorter form holds for circles alone: an early circle writes three reals, an early arc
      // still writes four, and from AC1027 on both write four.
      DXF_TRY(write_reals(w, reals, 0, early_layout && d.kind == K::ConstrainedCircle ? 3 : 4));
      // The arc's ends are points 3 and 4, behind the three it shares with the circle, so a full
      // arc holds five points.
      if (d.kind == K::ConstrainedArc) DXF_TRY(write_end_points(w, points, 3));
      return {};
    case K::ConstrainedEllipse:
    case K::ConstrainedBoundedEllipse:
      DXF_TRY(geometry());
      // The first two points of an ellipse go out under 10 and 11 rather than twice under 10; the
      // bounded kind adds points 2 and 3 in the same way.
      DXF_TRY(write_end_points(w, points, 0));
      DXF_TRY(write_reals(w, reals, 0, 1));
      if (d.kind == K::ConstrainedBoundedEllipse) DXF_TRY(write_end_points(w, points, 2));
      return {};
    case K::ConstrainedSpline: {
      DXF_TRY(geometry());
      DXF_TRY(w.write_bool(70, d.geometry_flag));
      DXF_TRY(w.write_bool(70, d.geometry_flag_2));
      const obj::ConstraintSplineData& spline = d.spline_data();
      DXF_TRY(w.write_i32(90, wrapping_i32(spline.spline_long)));
      DXF_TRY(w.write_double(40, spline.spline_real));
      const std::array<const std::vector<double>*, 2> lists = {&spline.spline_reals_1, &spline.spline_reals_2};
      // Inside this loop g is the list index and hides the group of the same name; write_longs
      // after the loop refers to the group again. Each list gives its size, its pair of longs and
      // then its reals. The points below follow the same pattern with pair 2.
      for (std::size_t g = 0; g < 2; ++g) {
        DXF_TRY(w.write_i32(90, wrapping_i32(lists[g]->size())));
        DXF_TRY(w.write_i32(90, wrapping_i32(spline.spline_group_longs[g][0])));
        DXF_TRY(w.write_i32(90, wrapping_i32(spline.spline_group_longs[g][1])));
        for (const double v : *lists[g]) DXF_TRY(w.write_double(40, v));
      }
      DXF_TRY(w.write_i32(90, wrapping_i32(spline.spline_points.size())));
      DXF_TRY(w.write_i32(90, wrapping_i32(spline.spline_group_longs[2][0])));
      DXF_TRY(w.write_i32(90, wrapping_i32(spline.spline_group_longs[2][1])));
      for (const Vector3& p : spline.spline_points) DXF_TRY(w.write_point3(10, p));
      return write_longs(w, g.longs_of(d));
    }
  }
  return {};
}

// A group of a drawing full of constraints holds thousands of nodes, all in one record: a long
// list is formatted in parts on the pool, joined in order (the bytes of writing it in place).
// A part of 1,024 nodes is about 110 KB of text, as a part of entities is: parts of 256 nodes
// cost more in handing over than they spread (a group of 9,984 nodes took 1.9 ms on 15 threads
// in parts of 256, 1.3 ms in parts of 1,024, 3.3 ms in place).
constexpr std::size_t kNodesPerPart = 1024;
// Comes to 4,096 nodes: a shorter list is offered for parallel writing with too little work to
// gain from it, so it stays in place.
constexpr std::size_t kNodesParallelFloor = 4 * kNodesPerPart;

// The older layout leads each node with its class name and the group's handle.
WriteResult write_node_range(DxfSectionWriter& s, const obj::AssocConstraintGroupData& g,
                             std::span<const obj::AssocConstraintNode* const> nodes, Handle self) {
  // Writes the given nodes and nothing around them, no count and no marker. The text depends on
  // the nodes, the group, the version and the group's handle alone, which is what allows a list to
  // be cut anywhere between two nodes and joined again.
  const bool early_layout = !s.at_least(DxfVersion::AC1027);
  for (const obj::AssocConstraintNode* node : nodes) {
    const obj::AssocConstraintNode& n = *node;
    if (early_layout) {
      DXF_TRY(s.w.write_string(1, n.class_name));
      DXF_TRY(s.w.write_handle(330, self));
    }
    DXF_TRY(write_constraint_node_head(s, g, n));
    DXF_TRY(write_constraint_node_data(s.w, g, n.payload, early_layout));
  }
  return {};
}

// Writes the node list that ends a group's record, choosing between leaving it out, writing it in
// place and writing it in parts.
WriteResult write_constraint_nodes(DxfSectionWriter& s, const obj::AssocConstraintGroupData& g,
                                   std::span<const obj::AssocConstraintNode* const> nodes, Handle self) {
  // Nodes the objects section writes in slices of their own are not written with the group's record.
  if (s.constraint_nodes_apart) return {};
  // The size passed on is that of the named nodes, the ones actually written, not of all nodes in
  // the group.
  if (!worth_writing_in_parts(s, nodes.size(), kNodesParallelFloor)) return write_node_range(s, g, nodes, self);
  // last is exclusive: first 1,024 and last 2,048 select the second 1,024 nodes. The lambda refers
  // to g, nodes and self of this call, so it must not be run after the function returns.
  const auto write_range = [&](DxfSectionWriter& part, std::size_t first, std::size_t last) -> WriteResult {
    return write_node_range(part, g, nodes.subspan(first, last - first), self);
  };
  const auto invented = [](std::size_t, std::size_t) { return std::size_t{0}; };
  PartedWrite job{nodes.size(), kNodesPerPart, kNodesPerPart * 256, invented, write_range};
  job.invents_none = true;  // nodes invent no handle
  return write_in_parts(s, job);
}

// The nodes a group's record lists: those with a class name, in order.
std::vector<const obj::AssocConstraintNode*> named_nodes(const obj::AssocConstraintGroupData& g) {
  // The pointers lead into g.nodes and stay valid just as long as that vector is neither changed
  // nor destroyed. No node is copied, which matters with thousands of them.
  std::vector<const obj::AssocConstraintNode*> named;
  named.reserve(g.nodes.size());
  for (const auto& n : g.nodes)
    if (!n.class_name.empty()) named.push_back(&n);
  return named;
}

// Writes the group's record: the action part, the group's own fields and handles, then the nodes.
// Both layouts end with the nodes and nothing follows them, so slices written apart can continue
// the record directly behind this text.
WriteResult write_constraint_group(DxfSectionWriter& s, const obj::AssocConstraintGroupData& g, Handle self) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_assoc_action(w, g.action));
  DXF_TRY(w.write_string(100, "AcDbAssoc2dConstraintGroup"));
  DXF_TRY(w.write_i32(90, wrapping_i32(g.group_long)));
  DXF_TRY(w.write_bool(70, g.group_flag));
  for (const Vector3& p : g.work_plane) DXF_TRY(w.write_point3(10, p));
  DXF_TRY(w.write_handle(360, g.group_handle));
  DXF_TRY(w.write_i32(90, wrapping_i32(g.group_handles.size())));
  for (const Handle h : g.group_handles) DXF_TRY(w.write_handle(360, h));
  // The first node without a class name serves as the root. It is not part of the named list and
  // is written separately, in the newer layout.
  const obj::AssocConstraintNode* root = nullptr;
  for (const auto& n : g.nodes) {
    if (n.class_name.empty()) {
      root = &n;
      break;
    }
  }
  const std::vector<const obj::AssocConstraintNode*> named = named_nodes(g);
  // This count and the ones below are written even when the nodes themselves go out apart, so the
  // slices that follow must contain all the named nodes.
  DXF_TRY(w.write_i32(90, wrapping_i32(named.size())));
  if (!s.at_least(DxfVersion::AC1027)) {
    // The older layout: no first node and no class table; each node leads with its class name
    // and the group's handle.
    DXF_TRY(w.write_i32(90, wrapping_i32(named.size())));
    return write_constraint_nodes(s, g, named, self);
  }
  if (root != nullptr) {
    DXF_TRY(w.write_i32(90, wrapping_i32(root->node_id)));
    DXF_TRY(write_longs(w, g.connections_of(*root)));
    // The root's flags shrink to a yes or no: 0 gives false, 1 or 4 gives true.
    DXF_TRY(w.write_bool(290, root->node_flags != 0));
  } else {
    // Stands in for a missing root with the same shape as a root that has id 0, no connections and
    // no flags, because the reader expects these fields in any case.
    DXF_TRY(w.write_i32(90, 0));
    DXF_TRY(w.write_i32(90, 0));
    DXF_TRY(w.write_bool(290, false));
  }
  // Class table of the newer layout: all class names and ids come first, in the same order as the
  // nodes below. Here the nodes do not repeat their class name, so the order is what ties the two
  // lists together.
  DXF_TRY(w.write_i32(90, wrapping_i32(named.size())));
  for (const auto* n : named) {
    DXF_TRY(w.write_string(1, n->class_name));
    DXF_TRY(w.write_i32(90, wrapping_i32(n->node_id)));
  }
  return write_constraint_nodes(s, g, named, self);
}

// --- DIMASSOC and the managers ---------------------------------------------------------------------------------

WriteResult write_reference(DxfTextWriter& w, const obj::AssocDimensionReference& r, bool more) {
  DXF_TRY(w.write_string(1, r.reference_class));
  DXF_TRY(w.write_byte(72, r.osnap_type));
  for (const Handle h : r.main_handles) DXF_TRY(w.write_handle(331, h));
  // With osnap type 0 the subentity type, marker and xref paths are left out; the main handles
  // above are written regardless.
  if (r.osnap_type != 0) {
    DXF_TRY(w.write_i32(73, r.main_subentity_type));
    DXF_TRY(w.write_i32(91, r.main_gs_marker));
    for (const auto& p : r.main_xref_paths) DXF_TRY(w.write_string(301, p));
  }
  DXF_TRY(w.write_double(40, r.geometry_parameter));
  DXF_TRY(w.write_point3(10, r.osnap_point));
  // The second object matters just for snap types that need two; its fields repeat the main block
  // under codes 332, 74, 92 and 302.
  if (obj::dim_assoc_has_intersection(r.osnap_type)) {
    for (const Handle h : r.intersection_handles) DXF_TRY(w.write_handle(332, h));
    DXF_TRY(w.write_i32(74, r.intersection_subentity_type));
    DXF_TRY(w.write_i32(92, r.intersection_gs_marker));
    for (const auto& p : r.intersection_xref_paths) DXF_TRY(w.write_string(302, p));
  }
  return w.write_bool(75, more);
}

// Writes the dimension association: a head, then the references of up to four points. The flags
// under 90 announce which points follow, so the loop must go by the same bits and not by which
// lists are filled.
WriteResult write_dim_assoc(DxfTextWriter& w, const obj::DimAssocData& d) {
  DXF_TRY(w.write_string(100, "AcDbDimAssoc"));
  DXF_TRY(w.write_handle(330, d.dimension_handle));
  DXF_TRY(w.write_i32(90, wrapping_i32(d.associativity_flags)));
  DXF_TRY(w.write_bool(70, d.trans_space));
  DXF_TRY(w.write_byte(71, d.rotated_dimension_type));
  for (std::size_t i = 0; i < 4; ++i) {
    // Bit i stands for list i. Flags of 5, binary 0101, write the references of points 0 and 2;
    // lists 1 and 3 are skipped even if they hold something.
    if ((d.associativity_flags & (1u << i)) == 0) continue;
    const auto& list = d.point_references[i];
    // A set bit promises at least one reference, so an empty list gets a default one that closes
    // itself with false.
    if (list.empty()) {
      DXF_TRY(write_reference(w, obj::AssocDimensionReference{}, false));
      continue;
    }
    // The flag chains the references: three of them are written with true, true and false.
    for (std::size_t k = 0; k < list.size(); ++k) DXF_TRY(write_reference(w, list[k], k + 1 < list.size()));
  }
  return {};
}

// --- the bodies by kind --------------------------------------------------------------------------------------------

constexpr std::array<std::string_view, 14> kSurfaceMarkers = {
    "AcDbAssocPlaneSurfaceActionBody",   "AcDbAssocExtendSurfaceActionBody", "AcDbAssocExtrudedSurfaceActionBody",
    "AcDbAssocLoftedSurfaceActionBody",  "AcDbAssocNetworkSurfaceActionBody", "AcDbAssocOffsetSurfaceActionBody",
    "AcDbAssocRevolvedSurfaceActionBody", "AcDbAssocTrimSurfaceActionBody",  "AcDbAssocBlendSurfaceActionBody",
    "AcDbAssocPatchSurfaceActionBody",   "AcDbAssocFilletSurfaceActionBody", "AcDbAssocSweptSurfaceActionBody",
    "AcDbAssocEdgeChamferActionBody",    "AcDbAssocEdgeFilletActionBody",
};

// Writes the four nested layers of a surface body in order: action body, parameter-based part,
// surface part and path-based part, followed by the part of the concrete kind.
WriteResult write_surface_body(DxfTextWriter& w, const obj::SurfaceBodyData& b) {
  DXF_TRY(write_assoc_action_body(w, b.surface_head));
  DXF_TRY(write_param_based_action_body(w, b.param_body));
  DXF_TRY(w.write_string(100, "AcDbAssocSurfaceActionBody"));
  DXF_TRY(w.write_i32(90, wrapping_i32(b.surface_long_1)));
  DXF_TRY(w.write_handle(330, b.surface_handle));
  DXF_TRY(w.write_bool(290, b.surface_flag_1));
  DXF_TRY(w.write_i32(90, wrapping_i32(b.surface_long_2)));
  DXF_TRY(w.write_bool(290, b.surface_flag_2));
  DXF_TRY(w.write_i16(70, b.surface_short));
  DXF_TRY(w.write_string(100, "AcDbAssocPathBasedSurfaceActionBody"));
  DXF_TRY(w.write_i32(90, wrapping_i32(b.surface_long_3)));
  // An index outside the table becomes 0. The switch below uses this corrected kind too, so the
  // marker and the fields after it always agree.
  const std::uint8_t kind = b.surface_kind < kSurfaceMarkers.size() ? b.surface_kind : 0;
  DXF_TRY(w.write_string(100, kSurfaceMarkers[kind]));
  // Kinds 12 and 13, the edge chamfer and edge fillet bodies, have no long of their own and end
  // with the marker.
  if (kind != 12 && kind != 13) DXF_TRY(w.write_i32(90, wrapping_i32(b.surface_long_4)));
  // The case numbers are positions in kSurfaceMarkers: 1 extend, 5 offset, 7 trim, 8 blend, 10
  // fillet. Reordering the table would break this switch and the test above. The other kinds add
  // no further fields.
  switch (kind) {
    case 1: return w.write_byte(280, b.extend_byte);
    case 5: return w.write_bool(290, b.surface_bits[0]);
    case 7:
      DXF_TRY(w.write_bool(290, b.surface_bits[0]));
      DXF_TRY(w.write_bool(290, b.surface_bits[1]));
      return w.write_double(40, b.surface_real);
    case 8:
      // Unlike the trim case, which repeats 290, the blend flags each have a code of their own
      // from 290 to 294.
      DXF_TRY(w.write_bool(290, b.surface_bits[0]));
      DXF_TRY(w.write_bool(291, b.surface_bits[1]));
      DXF_TRY(w.write_bool(292, b.surface_bits[2]));
      DXF_TRY(w.write_i16(72, b.surface_short_2));
      DXF_TRY(w.write_bool(293, b.surface_bits[3]));
      DXF_TRY(w.write_bool(294, b.surface_bits[4]));
      return w.write_i16(73, b.surface_short_3);
    case 10:
      DXF_TRY(w.write_i16(70, b.surface_short_2));
      // The four stored values form two 2D points, both under 10: the first two are one point, the
      // last two the other.
      DXF_TRY(w.write_point2(10, b.fillet_points[0], b.fillet_points[1]));
      return w.write_point2(10, b.fillet_points[2], b.fillet_points[3]);
    default: return {};
  }
}

constexpr std::array<std::string_view, 6> kAnnotationMarkers = {
    "AcDbAssocRestoreEntityStateActionBody", "AcDbAssocMLeaderActionBody",  "ACDBASSOCALIGNEDDIMACTIONBODY",
    "Assoc3PointAngularDimActionBody",       "AssocOrdinatedDimActionBody", "AssocRotatedDimActionBody",
};

WriteResult write_annotation_body(DxfTextWriter& w, const obj::AnnotationBodyData& b) {
  // Kind 0 restores an entity's state and has a layout of its own, with neither a parameter-based
  // part nor the annotation fields, so it is finished here.
  if (b.annotation_kind == 0) {
    DXF_TRY(write_assoc_action_body(w, b.restore_long_1));
    DXF_TRY(w.write_string(100, kAnnotationMarkers[0]));
    DXF_TRY(w.write_i32(90, wrapping_i32(b.restore_long_2)));
    return w.write_handle(330, b.restore_handle);
  }
  // Kind 0 is already handled, so an unknown kind falls back to 1 rather than 0: a value of 6 is
  // written as a leader body.
  const std::size_t kind = b.annotation_kind < kAnnotationMarkers.size() ? b.annotation_kind : 1;
  DXF_TRY(write_assoc_action_body(w, b.annotation_long));
  // Drawings before release 2013 hold the parameter-based part; the annotation part's version and
  // dependency follow it inside the same subclass.
  DXF_TRY(write_param_based_action_body(w, b.annotation_body));
  DXF_TRY(w.write_i16(90, b.annotation_short));
  DXF_TRY(w.write_handle(330, b.annotation_handle));
  DXF_TRY(w.write_string(100, kAnnotationMarkers[kind]));
  DXF_TRY(w.write_i32(90, b.annotation_value));
  // The leader body has a counted list of value and handle pairs, whereas the dimension bodies
  // below have a fixed number of handles and no count.
  if (kind == 1) {
    DXF_TRY(w.write_i32(90, wrapping_i32(b.annotation_dependencies.size())));
    for (const auto& d : b.annotation_dependencies) {
      DXF_TRY(w.write_i32(90, d.annotation_dependency_value));
      DXF_TRY(w.write_handle(330, d.annotation_dependency_handle));
    }
    return {};
  }
  // Kind 3, the three-point angular dimension, has three handles; kinds 2, 4 and 5 have two. Since
  // no count is written, handles that are not held go out as 0.
  const std::size_t handles = kind == 3 ? 3 : 2;
  for (std::size_t i = 0; i < handles; ++i)
    DXF_TRY(w.write_handle(330, i < b.annotation_handles.size() ? b.annotation_handles[i] : 0));
  return {};
}

constexpr std::array<std::string_view, 4> kViewParamMarkers = {
    "AcDbAssocViewBorderActionParam", "AcDbAssocViewRepActionParam", "AcDbAssocViewSymbolActionParam",
    "AcDbAssocViewStyleActionParam",
};

// Writes an action parameter by its kind. Each case first writes the base part it builds on,
// either the plain head, the compound part or the single-dependency part, and then its own fields.
WriteResult write_param(DxfSectionWriter& s, const obj::AssocParamData& p) {
  using K = obj::AssocParamData::Kind;
  DxfTextWriter& w = s.w;
  switch (p.kind) {
    case K::ActionParam: return write_assoc_action_param(s, p.head);
    case K::Compound:
    // A point reference has no fields beyond the compound part, so both kinds give the same text
    // after the record head.
    case K::PointRef: return write_compound_action_param(s, p.compound);
    case K::OsnapPointRef:
      DXF_TRY(write_compound_action_param(s, p.compound));
      DXF_TRY(w.write_string(100, "ACDBASSOCOSNAPPOINTREFACTIONPARAM"));
      DXF_TRY(w.write_i16(90, p.osnap_short));
      DXF_TRY(w.write_byte(90, p.osnap_byte));
      return w.write_double(40, p.osnap_param);
    case K::Path:
      DXF_TRY(write_compound_action_param(s, p.compound));
      DXF_TRY(w.write_string(100, "AcDbAssocPathActionParam"));
      return w.write_i32(90, wrapping_i32(p.path_long));
    case K::Object: return write_single_dependency_action_param(s, p.single, "AcDbAssocObjectActionParam");
    case K::Edge:
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocEdgeActionParam"));
      DXF_TRY(w.write_handle(330, p.edge_handle));
      DXF_TRY(w.write_bool(290, p.edge_flag));
      DXF_TRY(w.write_i32(90, p.curve_type));
      // The curve's values are a mixed list without a count; each value's tag picks the group
      // code. The breaks leave the inner switch alone, so the loop goes on to the next value.
      for (const auto& v : p.curve_values) {
        switch (v.tag) {
          case obj::AssocCurveValue::Tag::Bool: DXF_TRY(w.write_bool(70, v.flag)); break;
          case obj::AssocCurveValue::Tag::Integer: DXF_TRY(w.write_i32(90, v.integer)); break;
          case obj::AssocCurveValue::Tag::Real: DXF_TRY(w.write_double(40, v.real)); break;
          case obj::AssocCurveValue::Tag::Point: DXF_TRY(w.write_point3(10, v.point)); break;
        }
      }
      return {};
    case K::Face:
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocFaceActionParam"));
      return w.write_i32(90, wrapping_i32(p.face_long));
    case K::Vertex:
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocVertexActionParam"));
      return w.write_point3(10, p.vertex_point);
    case K::AsmBody: {
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocAsmbodyActionParam"));
      // The body is written as ACIS text inside a modeler geometry subclass, after the usual
      // single-dependency part.
      DXF_TRY(w.write_string(100, "AcDbModelerGeometry"));
      return write_object_acis_text(s, p.asm_body);
    }
    case K::View:
      // The view kinds build on the object parameter: its marker and long come first, then the
      // marker of their own subclass.
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocObjectActionParam"));
      // An unknown view kind uses entry 0 of the table, which keeps the index in range.
      DXF_TRY(w.write_string(100, kViewParamMarkers[p.view_param_kind < 4 ? p.view_param_kind : 0]));
      return w.write_i16(70, p.view_param_short);
    case K::ViewRepHatch:
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocObjectActionParam"));
      DXF_TRY(w.write_string(100, "AcDbAssocViewRepHatchActionParam"));
      DXF_TRY(w.write_i16(70, p.hatch_param_short));
      DXF_TRY(w.write_point3(210, p.hatch_param_point));
      DXF_TRY(w.write_i32(90, wrapping_i32(p.hatch_param_long_1)));
      return w.write_i32(90, wrapping_i32(p.hatch_param_long_2));
    case K::ViewLabel:
      DXF_TRY(write_single_dependency_action_param(s, p.single, "AcDbAssocObjectActionParam"));
      DXF_TRY(w.write_string(100, "AcDbAssocViewLabelActionParam"));
      DXF_TRY(w.write_i16(70, p.label_short_1));
      DXF_TRY(w.write_i16(70, p.label_short_2));
      // The label position has two coordinates, written singly under 210 and 220; write_point3,
      // used for the hatch above, would add a third.
      DXF_TRY(w.write_double(210, p.label_point.x));
      DXF_TRY(w.write_double(220, p.label_point.y));
      return w.write_byte(280, p.label_byte);
  }
  return {};
}

// Writes an array body and, when is_modify is set, the modify subclass behind it. Everything up to
// the transform is the same in both cases.
WriteResult write_array_body(DxfTextWriter& w, const obj::AssocArrayBodyData& b) {
  DXF_TRY(write_assoc_action_body(w, b.body_head));
  DXF_TRY(write_param_based_action_body(w, b.param_body));
  DXF_TRY(w.write_string(100, "AcDbAssocArrayActionBody"));
  DXF_TRY(w.write_i32(90, wrapping_i32(b.array_body_long)));
  DXF_TRY(w.write_string(1, b.body_text));
  DXF_TRY(w.write_i32(90, wrapping_i32(b.body_count_long)));
  // This is the count that matches the items written below; the long before it is a stored value,
  // passed on as it is.
  DXF_TRY(w.write_i32(90, wrapping_i32(b.items.size())));
  DXF_TRY(w.write_string(1, b.items_text));
  for (const auto& item : b.items) {
    DXF_TRY(w.write_string(100, "AcDbAssocArrayItem"));
    DXF_TRY(write_assoc_array_item(w, item));
  }
  DXF_TRY(write_transform(w, b.array_transform));
  if (!b.is_modify) return {};
  DXF_TRY(w.write_string(100, "AcDbAssocArrayModifyActionBody"));
  DXF_TRY(w.write_i16(70, b.modify_short));
  // Counts the modified entries, not the single numbers: each entry then gives all its integers,
  // one 90 apiece.
  DXF_TRY(w.write_i32(90, wrapping_i32(b.modified_items.size())));
  for (const auto& m : b.modified_items)
    for (const std::int32_t v : m) DXF_TRY(w.write_i32(90, v));
  return {};
}

// Selects the writer by the type stored in o.data, after unboxed gives access to the value itself.
// The chain has no closing else, so a type added to the variant needs a branch here that returns a
// result.
WriteResult write_body(DxfSectionWriter& s, const obj::AssociativeObject& o) {
  DxfTextWriter& w = s.w;
  return std::visit(
      [&](const auto& stored) -> WriteResult {
        const auto& d = unboxed(stored);
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, obj::AssocDependencyData>) {
          return write_assoc_dependency(w, d);
        } else if constexpr (std::is_same_v<T, obj::AssocValueDependencyData>) {
          DXF_TRY(write_assoc_dependency(w, d.dependency));
          DXF_TRY(w.write_string(100, "AcDbAssocValueDependency"));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.value_index)));
          DXF_TRY(w.write_string(1, d.value_name));
          return write_assoc_value(w, d.dependency_value);
        } else if constexpr (std::is_same_v<T, obj::AssocGeomDependencyData>) {
          DXF_TRY(write_assoc_dependency(w, d.dependency));
          DXF_TRY(w.write_string(100, "AcDbAssocGeomDependency"));
          DXF_TRY(w.write_i16(90, d.geom_short));
          DXF_TRY(w.write_bool(290, d.geom_flags[0]));
          // An empty class name is replaced by the name that belongs to the stored kind, so a
          // class name is written either way.
          DXF_TRY(w.write_string(1, d.subent_class.empty() ? obj::subent_class_name(d.subent_kind)
                                                            : std::string_view(d.subent_class)));
          for (const std::uint32_t v : d.subent_values) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
          return w.write_bool(290, d.geom_last_flag);
        } else if constexpr (std::is_same_v<T, obj::SurfaceBodyData>) {
          return write_surface_body(w, d);
        } else if constexpr (std::is_same_v<T, obj::AssocActionData>) {
          return write_assoc_action(w, d);
        } else if constexpr (std::is_same_v<T, obj::AssocNetworkData>) {
          DXF_TRY(write_assoc_action(w, d.action));
          DXF_TRY(w.write_string(100, "AcDbAssocNetwork"));
          DXF_TRY(w.write_i16(90, d.network_short));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.network_long)));
          DXF_TRY(write_flagged(w, d.network_entries));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.network_owned.size())));
          for (const Handle h : d.network_owned) DXF_TRY(w.write_handle(330, h));
          return {};
        } else if constexpr (std::is_same_v<T, obj::AnnotationBodyData>) {
          return write_annotation_body(w, d);
        } else if constexpr (std::is_same_v<T, obj::AssocPersSubentManagerData>) {
          DXF_TRY(w.write_string(100, "AcDbAssocPersSubentManager"));
          for (const std::uint32_t v : d.manager_values) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
          for (const std::uint32_t v : d.manager_tail_values) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
          return w.write_bool(290, d.manager_flag);
        } else if constexpr (std::is_same_v<T, obj::AssocConstraintGroupData>) {
          // The record's own handle is passed down because the older layout repeats it before each
          // node.
          return write_constraint_group(s, d, o.handle);
        } else if constexpr (std::is_same_v<T, obj::AssocVariableData>) {
          DXF_TRY(write_assoc_action(w, d.action));
          DXF_TRY(w.write_string(100, "AcDbAssocVariable"));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.variable_index)));
          for (const auto& text : d.variable_texts) DXF_TRY(w.write_string(1, text));
          DXF_TRY(write_assoc_value(w, d.variable_value));
          // As with a dependency's name, the flag announces the string. It comes from
          // has_evaluator and not from the text, so an empty evaluator is still written.
          DXF_TRY(w.write_bool(290, d.has_evaluator));
          if (d.has_evaluator) DXF_TRY(w.write_string(1, d.evaluator_text));
          DXF_TRY(w.write_bool(290, d.variable_flag));
          return w.write_i32(90, wrapping_i32(d.variable_tail));
        } else if constexpr (std::is_same_v<T, obj::AssocParamData>) {
          return write_param(s, d);
        } else if constexpr (std::is_same_v<T, obj::AssocDimDependencyBodyData>) {
          DXF_TRY(w.write_string(100, "AcDbAssocDependencyBody"));
          DXF_TRY(w.write_i16(90, d.dim_body_short_1));
          DXF_TRY(w.write_string(100, "AcDbImpAssocDimDependencyBodyBase"));
          DXF_TRY(w.write_i16(90, d.dim_body_short_2));
          DXF_TRY(w.write_string(1, d.dim_body_text));
          DXF_TRY(w.write_string(100, "AcDbAssocDimDependencyBody"));
          return w.write_i16(90, d.dim_body_short_3);
        } else if constexpr (std::is_same_v<T, obj::AssocArrayParametersData>) {
          DXF_TRY(w.write_string(100, "AcDbAssocArrayCommonParameters"));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.params_long)));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.items.size())));
          DXF_TRY(w.write_string(1, d.params_name));
          // The items follow each other without markers, unlike in an array body, so the count
          // above and each item's fixed order are all that separates them.
          for (const auto& item : d.items) DXF_TRY(write_assoc_array_item(w, item));
          for (const std::uint32_t v : d.params_tail) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
          // The concrete class adds no fields of its own; its name closes the record as an empty
          // subclass.
          return w.write_string(100, o.class_name);
        } else if constexpr (std::is_same_v<T, obj::AssocArrayBodyData>) {
          return write_array_body(w, d);
        } else if constexpr (std::is_same_v<T, obj::DimAssocData>) {
          return write_dim_assoc(w, d);
        } else if constexpr (std::is_same_v<T, obj::PersSubentManagerData>) {
          DXF_TRY(w.write_string(100, "AcDbPersSubentManager"));
          for (const std::uint32_t v : d.header_values) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
          for (const std::uint32_t v : d.trailing_values) DXF_TRY(w.write_i32(90, wrapping_i32(v)));
          return {};
        } else if constexpr (std::is_same_v<T, obj::ViewRepActionBodyData>) {
          DXF_TRY(write_assoc_action_body(w, d.view_body_long_1));
          DXF_TRY(w.write_string(100, "AcDbAssocViewRepActionBody"));
          DXF_TRY(w.write_i16(70, d.view_body_short));
          DXF_TRY(w.write_handle(360, d.view_body_handle));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.view_body_long_2)));
          return w.write_double(40, d.view_body_real);
        } else if constexpr (std::is_same_v<T, obj::ViewRepHatchManagerData>) {
          DXF_TRY(write_compound_action_param(s, d.compound));
          DXF_TRY(w.write_string(100, "AcDbAssocViewRepHatchManager"));
          DXF_TRY(w.write_i16(70, d.hatch_manager_short));
          DXF_TRY(w.write_i32(90, wrapping_i32(d.hatch_items.size())));
          for (const auto& item : d.hatch_items) {
            // The ids are 64 bits wide and go out signed: the cast keeps the bits, so an id with
            // its top bit set appears as a negative number.
            DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(item.hatch_item_id_1)));
            DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(item.hatch_item_id_2)));
            DXF_TRY(w.write_i32(90, wrapping_i32(item.hatch_item_long)));
            DXF_TRY(w.write_handle(330, item.hatch_item_handle));
          }
          return {};
        } else if constexpr (std::is_same_v<T, obj::CenterMarkBodyData>) {
          DXF_TRY(write_assoc_action_body(w, d.center_head));
          DXF_TRY(write_param_based_action_body(w, d.param_body));
          DXF_TRY(w.write_string(100, "AcDbSmartCenterActionBody"));
          return w.write_i32(90, wrapping_i32(d.center_tail));
        }
      },
      o.data);
}

}  // namespace

// Picks the nodes that are worth writing as slices, in record order; an empty result means the
// group's nodes go out with its record. The pointers lead into o, which must outlive them. When
// slices are used, constraint_nodes_apart must be set for the record itself, or the nodes would
// appear twice.
std::vector<const obj::AssocConstraintNode*> constraint_nodes_written_apart(const DxfSectionWriter& s,
                                                                          const obj::AssociativeObject& o) {
  const auto* g = obj::assoc_body_if<obj::AssocConstraintGroupData>(o.data);
  // Skips objects of another type, those that write_associative_object does not write, and small
  // groups. Testing the size first avoids building the list for most objects that could not
  // qualify.
  if (g == nullptr || is_unrestorable_assoc_object(o.dxf_name) || g->nodes.size() < kConstraintNodesApartFloor) return {};
  std::vector<const obj::AssocConstraintNode*> named = named_nodes(*g);
  // Tested again on the named nodes, since nodes without a class name are not written and may
  // bring the list below the floor.
  if (!worth_writing_in_parts(s, named.size(), kConstraintNodesApartFloor)) return {};
  return named;
}

// Writes one slice. o must hold a constraint group, as the pointer is used without a test, and the
// nodes must belong to it, because their connections and geometry are looked up there. Slices
// follow the record in their original order.
WriteResult write_constraint_node_slice(DxfSectionWriter& s, const obj::AssociativeObject& o,
                                        std::span<const obj::AssocConstraintNode* const> nodes) {
  return write_node_range(s, *obj::assoc_body_if<obj::AssocConstraintGroupData>(o.data), nodes, o.handle);
}

WriteResult write_associative_object(DxfSectionWriter& s, const objects::AssociativeObject& o, bool& written) {
  // Tells the caller whether a record was begun: a skipped object returns success with false. From
  // the assignment of true onwards the flag stays true even if a later write fails.
  written = false;
  if (is_unrestorable_assoc_object(o.dxf_name)) return {};
  written = true;
  DXF_TRY(write_own_object_head(s.w, o.dxf_name, o));
  return write_body(s, o);
}

// Writes an object of a registered class in one of two forms: under its own name with its property
// groups and references, or as a proxy object that carries the same data in encoded form.
WriteResult write_registered_class_object(DxfSectionWriter& s, const objects::RegisteredClassObject& o) {
  DxfTextWriter& w = s.w;
  if (o.write_as_proxy == 0) {
    DXF_TRY(write_own_object_head(w, o.dxf_name, o));
    DXF_TRY(write_extra_groups(w, o.properties));
    return write_handle_ref_list(w, o.references);
  }
  DXF_TRY(write_own_object_head(w, "ACAD_PROXY_OBJECT", o));
  DXF_TRY(w.write_string(100, proxy_object_marker(s.version)));
  // The envelope takes the class names, properties and payload along, since the record itself is
  // now named ACAD_PROXY_OBJECT. It must live until write_proxy_payload is done, because
  // entity_data is a view of its bytes.
  const objects::ProxyPayload envelope =
      objects::encode_registered_class_envelope(o.dxf_name, o.class_name, o.properties, o.payload);
  ProxyPayloadGroups g;
  // Both ids name the proxy class, not the object's own class, whose identity is kept in the
  // envelope.
  g.class_id = kProxyObjectClassId;
  g.application_class_id = kProxyObjectClassId;
  g.entity_data = envelope.view();
  g.references = o.references;
  return write_proxy_payload(w, s.version, g);
}

}  // namespace drevanto::io::dxf::writer
