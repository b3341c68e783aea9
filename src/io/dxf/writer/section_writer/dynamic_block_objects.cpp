/*
 * Writes the objects behind dynamic blocks as DXF records: a common head, then one subclass layer
 * after another, base layer first. write_dynamic_block_object is the way in: it skips names that
 * cannot be restored, sends visibility parameters to a writer of their own, and gives the rest to
 * write_head and then to BodyWriter, which std::visit steers by the body's type. Layer writers
 * nest, so a linear parameter passes through the expression, element, parameter and two-point
 * layers before its own groups. Group codes repeat between layers, so the 100 markers and the
 * order of the writes carry meaning.
 */
#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>

#include "io/dxf/writer/section_writer/entities/kept_groups.hpp"
#include "io/dxf/writer/section_writer/name_rules.hpp"
#include "io/dxf/writer/section_writer/solid_history_objects.hpp"

namespace drevanto::io::dxf::writer {
namespace {

namespace obj = objects;
using obj::DynamicBlockKind;
using VK = obj::EvalExpressionValue::Kind;


// A value under the fixed codes of the user and visibility parameters (40, 10/20, 1, 90, 91, 70).
WriteResult write_fixed_value(DxfTextWriter& w, const obj::EvalExpressionValue& v) {
  // The kind of the value picks the code, not the value code stored beside it. A point gives two
  // groups, 10 and 20, and its z is not written; None gives no group at all.
  switch (v.kind) {
    case VK::None: return {};
    case VK::Real: return w.write_double(40, v.real);
    case VK::Point:
      DXF_TRY(w.write_double(10, v.point.x));
      return w.write_double(20, v.point.y);
    case VK::Text: return w.write_string(1, v.text);
    case VK::Int32: return w.write_i32(90, v.int32);
    case VK::Handle: return w.write_handle(91, v.handle);
    case VK::Int16: return w.write_i16(70, v.int16);
  }
  // Reached only if the kind holds a number outside its enumerators; such a value is treated like
  // None.
  return {};
}

// The three coordinates go out as separate doubles with codes 10 apart: 1010 gives 1010, 1020 and
// 1030.
WriteResult write_point_groups(DxfTextWriter& w, std::int32_t code, const Vector3& p) {
  DXF_TRY(w.write_double(code, p.x));
  DXF_TRY(w.write_double(code + 10, p.y));
  return w.write_double(code + 20, p.z);
}

// A counted list with each entry's value and name side by side.
WriteResult write_counted_connections(DxfTextWriter& w, std::int32_t count_code, const std::vector<obj::BlockConnection>& list,
                                      std::int32_t value_code, std::int32_t name_code) {
  // The codes stay fixed while the entries repeat, so the count is what tells a reader where the
  // list ends. Two entries under 170, 91 and 301 come out as 170=2, 91, 301, 91, 301.
  // write_action_connections lays its entries out differently, so the two are not interchangeable.
  DXF_TRY(w.write_i32(count_code, clamped_i32(list.size())));
  for (const obj::BlockConnection& c : list) {
    DXF_TRY(w.write_i32(value_code, c.id));
    DXF_TRY(w.write_string(name_code, c.name));
  }
  return {};
}

// The caller picks all four codes, which lets two sets share one record: the polar parameter
// writes its first set under 96, 141, 175 and 309 and its second under 97, 145, 176 and 410.
WriteResult write_value_set(DxfTextWriter& w, const obj::BlockParamValueSetData& set, std::int32_t flags_code,
                            std::int32_t real_code, std::int32_t count_code, std::int32_t name_code) {
  return write_block_param_value_set(w, set, flags_code, real_code, count_code, name_code);
}

// --- grips and parameters -------------------------------------------------------------------------------

WriteResult write_block_grip(DxfTextWriter& w, const obj::BlockGrip& g) {
  // The element layer, which itself starts with the expression layer, has to come before this
  // layer's marker, since codes such as 91 and 280 take their meaning from the marker above them.
  DXF_TRY(write_block_element(w, g.element));
  DXF_TRY(w.write_string(100, "AcDbBlockGrip"));
  DXF_TRY(w.write_i32(91, g.number_91));
  DXF_TRY(w.write_i32(92, g.number_92));
  DXF_TRY(w.write_point3(1010, g.location));
  DXF_TRY(w.write_bool(280, g.flag_280));
  return w.write_i32(93, g.number_93);
}

// The base of both the one-point and two-point layers. Its 280 and 281 codes turn up again in
// later layers, for instance 280 in the alignment parameter, and the marker between them keeps the
// two apart.
WriteResult write_block_parameter(DxfTextWriter& w, const obj::BlockParameter& p) {
  DXF_TRY(write_block_element(w, p.element));
  DXF_TRY(w.write_string(100, "AcDbBlockParameter"));
  DXF_TRY(w.write_bool(280, p.flag_280));
  return w.write_bool(281, p.flag_281);
}

WriteResult write_block_1pt_parameter(DxfTextWriter& w, const obj::Block1PtParameter& p) {
  DXF_TRY(write_block_parameter(w, p.parameter));
  DXF_TRY(w.write_string(100, "AcDbBlock1PtParameter"));
  DXF_TRY(write_point_groups(w, 1010, p.point));
  DXF_TRY(w.write_i32(93, p.number_93));
  // The two lists use neighbouring codes throughout: count 170 with 91 and 301, then count 171
  // with 92 and 302. The visibility parameter repeats this layout in its own writer, so a change
  // here belongs there too.
  DXF_TRY(write_counted_connections(w, 170, p.connections_170, 91, 301));
  return write_counted_connections(w, 171, p.connections_171, 92, 302);
}

WriteResult write_block_2pt_parameter(DxfTextWriter& w, const obj::Block2PtParameter& p) {
  DXF_TRY(write_block_parameter(w, p.parameter));
  DXF_TRY(w.write_string(100, "AcDbBlock2PtParameter"));
  DXF_TRY(write_point_groups(w, 1010, p.base_point));
  DXF_TRY(write_point_groups(w, 1011, p.end_point));
  // The count is the constant 4 and is not taken from numbers_91, while the loop below writes one
  // 91 for each element. The two agree only as long as numbers_91 holds four values.
  DXF_TRY(w.write_i32(170, 4));
  for (const std::int32_t v : p.numbers_91) DXF_TRY(w.write_i32(91, v));
  // Each list moves every code up by one: counts 171 to 174, values 92 to 95, names 301 to 304. A
  // list that is empty still writes its zero count.
  DXF_TRY(write_counted_connections(w, 171, p.connections_171, 92, 301));
  DXF_TRY(write_counted_connections(w, 172, p.connections_172, 93, 302));
  DXF_TRY(write_counted_connections(w, 173, p.connections_173, 94, 303));
  DXF_TRY(write_counted_connections(w, 174, p.connections_174, 95, 304));
  return w.write_i16(177, p.flags_177);
}

// The part that all constraint parameters share, used by write_constraint and by
// write_angular_constraint_layers; the dependency handle follows the constraint marker, apart from
// the owner's 330 in the head.
WriteResult write_constraint_part(DxfTextWriter& w, const obj::Block2PtParameter& two_point, Handle dependency) {
  DXF_TRY(write_block_2pt_parameter(w, two_point));
  DXF_TRY(w.write_string(100, "AcDbBlockConstraintParameter"));
  return w.write_handle(330, dependency);
}

// Name, text and value in the order 305, 306, 140. Value sets written after this tail put their
// names on 307, the next free text code.
WriteResult write_expression_tail(DxfTextWriter& w, std::string_view name, std::string_view text, double value) {
  DXF_TRY(w.write_string(305, name));
  DXF_TRY(w.write_string(306, text));
  return w.write_double(140, value);
}

WriteResult write_constraint(DxfTextWriter& w, const obj::DynamicBlockData& o, const obj::BlockConstraintParameter& p) {
  DXF_TRY(write_constraint_part(w, p.two_point, p.dependency));
  // Diametric and radial constraints have no linear layer: their own class name is the marker
  // straight above the expression tail. The remaining kinds of this shape go through the linear
  // layer below.
  const bool round = o.data.kind == DynamicBlockKind::DiametricConstraintParameter ||
                     o.data.kind == DynamicBlockKind::RadialConstraintParameter;
  if (round) {
    DXF_TRY(w.write_string(100, o.class_name));
    DXF_TRY(write_expression_tail(w, p.name_305, p.name_306, p.value));
    return write_value_set(w, p.value_set, 96, 128, 175, 307);
  }
  DXF_TRY(w.write_string(100, "AcDbBlockLinearConstraintParameter"));
  DXF_TRY(write_expression_tail(w, p.name_305, p.name_306, p.value));
  DXF_TRY(write_value_set(w, p.value_set, 96, 128, 175, 307));
  // A plain linear constraint ends with the linear layer. A kind derived from it adds its class
  // name as one more marker with no groups after it, so the marker alone tells the derived class
  // from its base.
  if (o.dxf_name != "BLOCKLINEARCONSTRAINTPARAMETER") DXF_TRY(w.write_string(100, o.class_name));
  return {};
}

// --- actions -------------------------------------------------------------------------------------------

WriteResult write_block_action(DxfTextWriter& w, const obj::BlockAction& a) {
  DXF_TRY(write_block_element(w, a.element));
  DXF_TRY(w.write_string(100, "AcDbBlockAction"));
  // Both lists are counted by their own size, and no handle is filtered out on the way, so 71
  // matches the number of 330 groups that follow.
  DXF_TRY(w.write_i32(70, clamped_i32(a.ids.size())));
  for (const std::int32_t v : a.ids) DXF_TRY(w.write_i32(91, v));
  DXF_TRY(w.write_i32(71, clamped_i32(a.handles.size())));
  for (const Handle h : a.handles) DXF_TRY(w.write_handle(330, h));
  return w.write_point3(1010, a.location);
}

// Takes the whole state and not just the text writer because write_action_connections counts cut
// lists there.
WriteResult write_block_action_with_base_pt(DxfSectionWriter& s, const obj::BlockActionWithBasePt& a) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_block_action(w, a.action));
  DXF_TRY(w.write_string(100, "AcDbBlockActionWithBasePt"));
  DXF_TRY(write_action_connections(s, a.connections, 92, 301));
  DXF_TRY(write_point_groups(w, 1011, a.base_point));
  DXF_TRY(w.write_bool(280, a.flag_280));
  return w.write_point3(1012, a.point_1012);
}

// Closes the move and stretch actions. The array and polar stretch actions write the two doubles
// themselves, as they have no 280 after them, and the polar one also reverses their order.
WriteResult write_action_doubles(DxfTextWriter& w, const obj::BlockActionDoubles& d) {
  DXF_TRY(w.write_double(140, d.value_140));
  DXF_TRY(w.write_double(141, d.value_141));
  return w.write_byte(280, d.flag_280);
}

WriteResult write_lookup_action(DxfTextWriter& w, const obj::BlockLookupAction& a) {
  DXF_TRY(w.write_string(100, "AcDbBlockLookupAction"));
  // The row and column counts are written as stored, not derived from the lists. No group counts
  // the cells or the column records, so both lists have to agree with these two numbers already.
  DXF_TRY(w.write_i32(92, a.row_count));
  DXF_TRY(w.write_i32(93, a.column_count));
  DXF_TRY(w.write_string(301, ""));
  for (const SharedName& cell : a.cells) DXF_TRY(w.write_string(302, cell));
  for (const obj::BlockLookupColumn& c : a.columns) {
    DXF_TRY(w.write_string(303, ""));
    DXF_TRY(w.write_i32(94, c.number_94));
    DXF_TRY(w.write_i32(95, c.number_95));
    DXF_TRY(w.write_i32(96, c.number_96));
    DXF_TRY(w.write_bool(282, c.flag_282));
    // Within a column the codes do not rise: 305 and 281 come before 304. Sorting these lines
    // would change the record.
    DXF_TRY(w.write_string(305, c.name_305));
    DXF_TRY(w.write_bool(281, c.flag_281));
    DXF_TRY(w.write_string(304, c.name_304));
  }
  return w.write_bool(280, a.flag_280);
}

// Writes a list of keyed items, each with its own list of indexes. short_counts sets only the
// width of the inner count; the outer count is 32-bit either way.
template <typename Item>
WriteResult write_indexed(DxfTextWriter& w, const std::vector<Item>& list, std::int32_t count_code, std::int32_t key_code,
                          std::int32_t index_count_code, std::int32_t index_code, bool short_counts) {
  DXF_TRY(w.write_i32(count_code, clamped_i32(list.size())));
  for (const Item& item : list) {
    // The two item types name their key differently, handle or code, so the choice must be made at
    // compile time; with a plain if, the branch not taken would fail to compile.
    if constexpr (std::is_same_v<Item, obj::BlockStretchHandle>) DXF_TRY(w.write_handle(key_code, item.handle));
    else DXF_TRY(w.write_i32(key_code, item.code));
    if (short_counts) DXF_TRY(w.write_i16(index_count_code, static_cast<std::int16_t>(item.indexes.size())));
    else DXF_TRY(w.write_i32(index_count_code, clamped_i32(item.indexes.size())));
    for (const std::int32_t v : item.indexes) DXF_TRY(w.write_i32(index_code, v));
  }
  return {};
}

// Frame points are two-dimensional, and the count code comes from the caller because the two
// stretch actions use different ones, 72 and 73.
WriteResult write_frame(DxfTextWriter& w, std::int32_t count_code, const std::vector<Vector2>& points) {
  DXF_TRY(w.write_i32(count_code, clamped_i32(points.size())));
  for (const Vector2& p : points) DXF_TRY(w.write_point2(1011, p));
  return {};
}

WriteResult write_stretch_action(DxfSectionWriter& s, const obj::BlockStretchAction& a) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbBlockStretchAction"));
  DXF_TRY(write_action_connections(s, a.connections, 92, 301));
  DXF_TRY(write_frame(w, 72, a.frame_points));
  // One handle with indexes 0 and 2 comes out as 73=1, 331=handle, 74=2, 94=0, 94=2. The code list
  // below uses the same 94 for its indexes, so only the preceding 76 count shows which list an
  // index belongs to.
  DXF_TRY(write_indexed(w, a.stretch_handles, 73, 331, 74, 94, true));
  DXF_TRY(write_indexed(w, a.stretch_codes, 75, 95, 76, 94, true));
  return write_action_doubles(w, a.doubles);
}

WriteResult write_polar_stretch_action(DxfSectionWriter& s, const obj::BlockPolarStretchAction& a) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbBlockPolarStretchAction"));
  DXF_TRY(write_action_connections(s, a.connections, 92, 301));
  // The codes 72 and 73 trade places compared with the stretch action: here 73 counts the frame
  // points and 72 the handles. The two writers look alike but cannot be merged without passing
  // these codes in.
  DXF_TRY(write_frame(w, 73, a.frame_points));
  DXF_TRY(w.write_i32(72, clamped_i32(a.handles.size())));
  for (const Handle h : a.handles) DXF_TRY(w.write_handle(331, h));
  // Inner counts are 32-bit here, and both lists put their indexes on 76. A code item 5 with the
  // single index 3 gives 78=1, 98=5, 79=1, 76=3.
  DXF_TRY(write_indexed(w, a.stretch_handles, 74, 332, 75, 76, false));
  DXF_TRY(write_indexed(w, a.stretch_codes, 78, 98, 79, 76, false));
  DXF_TRY(w.write_double(141, a.value_141));
  DXF_TRY(w.write_double(140, a.value_140));
  // The closing list as read: 77 counts it, each value follows under 90.
  DXF_TRY(w.write_i32(77, clamped_i32(a.numbers_77.size())));
  for (const std::int32_t v : a.numbers_77) DXF_TRY(w.write_i32(90, v));
  return {};
}

// --- the small objects and the graph -----------------------------------------------------------------

WriteResult write_evaluation_graph(DxfTextWriter& w, const obj::BlockEvaluationGraph& g) {
  DXF_TRY(w.write_string(100, "AcDbEvalGraph"));
  DXF_TRY(w.write_i32(96, g.number_96));
  DXF_TRY(w.write_i32(97, g.number_97));
  // Neither the nodes nor the edges are counted, and they share the codes 91, 92 and 93. A node
  // starts with 91 and an edge with 92, so the order inside each record is all that separates
  // them.
  for (const obj::BlockEvaluationNode& n : g.nodes) {
    DXF_TRY(w.write_i32(91, n.number_91));
    DXF_TRY(w.write_i32(93, n.number_93));
    DXF_TRY(w.write_i32(95, n.number_95));
    DXF_TRY(w.write_handle(360, n.expression));
    for (const std::int32_t v : n.numbers_92) DXF_TRY(w.write_i32(92, v));
    // The flag is optional: a held false is written as a group, while an absent flag writes none.
    if (n.flag_290) DXF_TRY(w.write_bool(290, *n.flag_290));
  }
  for (const obj::BlockEvaluationEdge& e : g.edges) {
    DXF_TRY(w.write_i32(92, e.number_92));
    DXF_TRY(w.write_i32(93, e.number_93));
    DXF_TRY(w.write_i32(94, e.number_94));
    // Two different numbers go out under the same code, told apart by order alone: a first, then
    // b.
    DXF_TRY(w.write_i32(91, e.number_91_a));
    DXF_TRY(w.write_i32(91, e.number_91_b));
    for (const std::int32_t v : e.numbers_92) DXF_TRY(w.write_i32(92, v));
  }
  return {};
}

// The layout of each shape after the head; the kind picks between layouts that share a shape.
struct BodyWriter {
  // Visitor over the body variant. It holds references, so it must not outlive the state or the
  // object; write_dynamic_block_object builds it as a temporary for one visit. A new alternative
  // in the variant needs an overload here, or std::visit does not compile.
  DxfSectionWriter& s;
  const obj::DynamicBlockData& o;

  // Usable from the const overloads because constness of the visitor does not reach through a
  // reference member.
  DxfTextWriter& w() const { return s.w; }
  DynamicBlockKind kind() const { return o.data.kind; }

  // The record of such an object is its head alone.
  WriteResult operator()(const obj::BlockNoData&) const { return {}; }
  // Present because std::visit must be able to call the visitor for each alternative.
  WriteResult operator()(const obj::BlockVisibilityParameter&) const { return {}; }  // written whole before
  WriteResult operator()(const obj::BlockFlagsAndBlock& b) const {
    // Several kinds can share this shape, so the marker is the object's own class name and not a
    // fixed text.
    DXF_TRY(w().write_string(100, o.class_name));
    DXF_TRY(w().write_i16(70, b.flags));
    return w().write_handle(340, b.block);
  }
  WriteResult operator()(const obj::BlockProxyNode& b) const {
    DXF_TRY(write_eval_expr(w(), b.expr));
    return w().write_string(100, "AcDbDynamicBlockProxyNode");
  }
  WriteResult operator()(const obj::BlockGripExpression& b) const {
    // The expression layer is followed directly by this marker: a grip expression has no element
    // or grip layer, unlike the grips below.
    DXF_TRY(write_eval_expr(w(), b.expr));
    DXF_TRY(w().write_string(100, "AcDbBlockGripExpr"));
    DXF_TRY(w().write_i32(91, b.number_91));
    return w().write_string(300, b.name_300);
  }
  WriteResult operator()(const obj::BlockGrip& b) const {
    DXF_TRY(write_block_grip(w(), b));
    return w().write_string(100, o.class_name);
  }
  WriteResult operator()(const obj::BlockVectorGrip& b) const {
    DXF_TRY(write_block_grip(w(), b.grip));
    // Both grips put the orientation on 140, 141, 142: as a point on 140 its y and z would land
    // on 150 (no group) and 160 (a 64-bit integer group).
    DXF_TRY(w().write_string(100, kind() == DynamicBlockKind::AlignmentGrip ? "AcDbBlockAlignmentGrip"
                                                                             : "AcDbBlockLinearGrip"));
    DXF_TRY(w().write_double(140, b.vector_140.x));
    DXF_TRY(w().write_double(141, b.vector_140.y));
    return w().write_double(142, b.vector_140.z);
  }
  WriteResult operator()(const obj::BlockFlipGrip& b) const {
    DXF_TRY(write_block_grip(w(), b.grip));
    DXF_TRY(w().write_string(100, "AcDbBlockFlipGrip"));
    DXF_TRY(w().write_double(140, b.vector_140.x));
    DXF_TRY(w().write_double(141, b.vector_140.y));
    DXF_TRY(w().write_double(142, b.vector_140.z));
    // The grip layer has already written a 93 of its own; this one belongs to the flip grip
    // because it follows that marker.
    return w().write_i32(93, b.number_93);
  }
  WriteResult operator()(const obj::BlockAlignmentParameter& b) const {
    DXF_TRY(write_block_2pt_parameter(w(), b.two_point));
    DXF_TRY(w().write_string(100, "AcDbBlockAlignmentParameter"));
    return w().write_bool(280, b.flag_280);
  }
  WriteResult operator()(const obj::BlockBasepointParameter& b) const {
    DXF_TRY(write_block_1pt_parameter(w(), b.one_point));
    DXF_TRY(w().write_string(100, "AcDbBlockBasepointParameter"));
    DXF_TRY(w().write_point3(1011, b.point_1011));
    return w().write_point3(1012, b.point_1012);
  }
  WriteResult operator()(const obj::BlockFlipParameter& b) const {
    DXF_TRY(write_block_2pt_parameter(w(), b.two_point));
    DXF_TRY(w().write_string(100, "AcDbBlockFlipParameter"));
    DXF_TRY(w().write_string(305, b.name_305));
    DXF_TRY(w().write_string(306, b.name_306));
    DXF_TRY(w().write_string(307, b.name_307));
    DXF_TRY(w().write_string(308, b.name_308));
    // The point stands between the names 308 and 309, so the names cannot be written as one run.
    DXF_TRY(w().write_point3(1012, b.point_1012));
    DXF_TRY(w().write_string(309, b.name_309));
    return w().write_i32(96, b.number_96);
  }
  WriteResult operator()(const obj::BlockLinearParameter& b) const {
    DXF_TRY(write_block_2pt_parameter(w(), b.two_point));
    DXF_TRY(w().write_string(100, "AcDbBlockLinearParameter"));
    DXF_TRY(write_expression_tail(w(), b.name_305, b.name_306, b.value_140));
    return write_value_set(w(), b.value_set, 96, 141, 175, 307);
  }
  WriteResult operator()(const obj::BlockLookupParameter& b) const {
    DXF_TRY(write_block_1pt_parameter(w(), b.one_point));
    DXF_TRY(w().write_string(100, "AcDbBlockLookupParameter"));
    DXF_TRY(w().write_i32(94, b.number_94));
    DXF_TRY(w().write_string(303, b.name_303));
    return w().write_string(304, b.name_304);
  }
  WriteResult operator()(const obj::BlockPointParameter& b) const {
    DXF_TRY(write_block_1pt_parameter(w(), b.one_point));
    DXF_TRY(w().write_string(100, "AcDbBlockPointParameter"));
    DXF_TRY(w().write_string(303, b.name_303));
    DXF_TRY(w().write_string(304, b.name_304));
    return w().write_point3(1011, b.point_1011);
  }
  WriteResult operator()(const obj::BlockPolarParameter& b) const {
    DXF_TRY(write_block_2pt_parameter(w(), b.two_point));
    DXF_TRY(w().write_string(100, "AcDbBlockPolarParameter"));
    DXF_TRY(w().write_string(305, b.name_305));
    DXF_TRY(w().write_string(306, b.name_306));
    DXF_TRY(w().write_string(307, b.name_307));
    DXF_TRY(w().write_string(308, b.name_308));
    DXF_TRY(w().write_double(140, b.value_140));
    // The names 305 to 308 are taken, which leaves 309 for the first set. The second set cannot go
    // on to 310, where binary data starts, so its names move to the text code 410.
    DXF_TRY(write_value_set(w(), b.value_set_1, 96, 141, 175, 309));
    return write_value_set(w(), b.value_set_2, 97, 145, 176, 410);
  }
  WriteResult operator()(const obj::BlockRotationParameter& b) const {
    DXF_TRY(write_block_2pt_parameter(w(), b.two_point));
    DXF_TRY(w().write_string(100, "AcDbBlockRotationParameter"));
    DXF_TRY(w().write_string(305, b.name_305));
    DXF_TRY(w().write_string(306, b.name_306));
    DXF_TRY(w().write_point3(1011, b.point_1011));
    DXF_TRY(w().write_double(140, b.value_140));
    return write_value_set(w(), b.value_set, 96, 141, 175, 307);
  }
  WriteResult operator()(const obj::BlockUserParameter& b) const {
    DXF_TRY(write_block_1pt_parameter(w(), b.one_point));
    DXF_TRY(w().write_string(100, "AcDbBlockUserParameter"));
    DXF_TRY(w().write_i16(90, b.number_90));
    DXF_TRY(w().write_handle(330, b.handle_330));
    DXF_TRY(w().write_string(301, b.name_301));
    // The value code goes out first, then the value under a code chosen by its kind. An Int16
    // value therefore gives two 70 groups in a row: the code, then the value.
    DXF_TRY(w().write_i16(70, b.value_code));
    DXF_TRY(write_fixed_value(w(), b.value));
    return w().write_i16(170, b.number_170);
  }
  WriteResult operator()(const obj::BlockXyParameter& b) const {
    DXF_TRY(write_block_2pt_parameter(w(), b.two_point));
    DXF_TRY(w().write_string(100, "AcDbBlockXYParameter"));
    DXF_TRY(w().write_string(305, b.name_305));
    DXF_TRY(w().write_string(306, b.name_306));
    DXF_TRY(w().write_string(307, b.name_307));
    DXF_TRY(w().write_string(308, b.name_308));
    DXF_TRY(w().write_double(141, b.value_141));
    DXF_TRY(w().write_double(140, b.value_140));
    // The sets are paired the other way round from the polar parameter: the first takes 97 and
    // 176, the second 96 and 175. The doubles above are reversed as well, 141 before 140.
    DXF_TRY(write_value_set(w(), b.value_set_1, 97, 146, 176, 309));
    return write_value_set(w(), b.value_set_2, 96, 142, 175, 410);
  }
  WriteResult operator()(const obj::BlockAngularConstraintParameter& b) const {
    return write_angular_constraint_layers(w(), b, "AcDbBlockAngularConstraintParameter");
  }
  WriteResult operator()(const obj::BlockConstraintParameter& b) const { return write_constraint(w(), o, b); }
  WriteResult operator()(const obj::BlockParameterDependencyBody& b) const {
    DXF_TRY(w().write_string(100, "AcDbAssocDependencyBody"));
    // All three layers hold a 90, so each number must stay directly under its own marker.
    DXF_TRY(w().write_i16(90, b.assoc_number_90));
    DXF_TRY(w().write_string(100, "AcDbImpAssocDimDependencyBodyBase"));
    DXF_TRY(w().write_i16(90, b.dim_number_90));
    DXF_TRY(w().write_string(1, b.name_1));
    DXF_TRY(w().write_string(100, "AcDbBlockParameterDependencyBody"));
    return w().write_i16(90, b.block_number_90);
  }
  WriteResult operator()(const obj::BlockMoveAction& b) const {
    DXF_TRY(write_block_action(w(), b.action));
    DXF_TRY(w().write_string(100, "AcDbBlockMoveAction"));
    DXF_TRY(write_action_connections(s, b.connections, 92, 301));
    return write_action_doubles(w(), b.doubles);
  }
  WriteResult operator()(const obj::BlockFlipAction& b) const {
    DXF_TRY(write_block_action(w(), b.action));
    DXF_TRY(w().write_string(100, "AcDbBlockFlipAction"));
    return write_action_connections(s, b.connections, 92, 301);
  }
  WriteResult operator()(const obj::BlockBasePtAction& b) const {
    // This shape has two connection lists: the base-point layer writes one from 92 and 301, and
    // the last line here writes the other from 94 and 303, below the rotation or scale marker.
    DXF_TRY(write_block_action_with_base_pt(s, b.action));
    // Any kind of this shape other than RotateAction gets the scale marker, so a new kind sharing
    // the shape needs its own case.
    DXF_TRY(w().write_string(100, kind() == DynamicBlockKind::RotateAction ? "AcDbBlockRotationAction"
                                                                             : "AcDbBlockScaleAction"));
    return write_action_connections(s, b.connections, 94, 303);
  }
  WriteResult operator()(const obj::BlockArrayAction& b) const {
    DXF_TRY(write_block_action(w(), b.action));
    DXF_TRY(w().write_string(100, "AcDbBlockArrayAction"));
    DXF_TRY(write_action_connections(s, b.connections, 92, 301));
    DXF_TRY(w().write_double(140, b.value_140));
    return w().write_double(141, b.value_141);
  }
  WriteResult operator()(const obj::BlockLookupAction& b) const {
    DXF_TRY(write_block_action(w(), b.action));
    return write_lookup_action(w(), b);
  }
  WriteResult operator()(const obj::BlockStretchAction& b) const {
    DXF_TRY(write_block_action(w(), b.action));
    return write_stretch_action(s, b);
  }
  WriteResult operator()(const obj::BlockPolarStretchAction& b) const {
    DXF_TRY(write_block_action(w(), b.action));
    return write_polar_stretch_action(s, b);
  }
  WriteResult operator()(const obj::BlockEvaluationGraph& b) const { return write_evaluation_graph(w(), b); }
  WriteResult operator()(const obj::SolidHistoryRecord& b) const { return write_solid_history_record(s, b); }
  WriteResult operator()(const obj::SolidHistoryNode& b) const { return write_solid_history_node(s, b); }
};

// Starts the records of all shapes but the visibility parameter, which writes its own type, handle
// and owner.
WriteResult write_head(DxfSectionWriter& s, const obj::DynamicBlockData& o) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, o.dxf_name));
  DXF_TRY(w.write_handle(5, o.handle));
  // The test looks at the stored list, before the filter: if no reactor is admitted, the opening
  // and closing groups are still written with nothing between them. With an empty written-handle
  // set, every reactor is admitted.
  if (!o.reactors.empty()) {
    DXF_TRY(w.write_string(102, "{ACAD_REACTORS"));
    for (const Handle r : o.reactors)
      if (s.admits(r)) DXF_TRY(w.write_handle(330, r));
    DXF_TRY(w.write_string(102, "}"));
  }
  if (o.xdictionary_handle) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *o.xdictionary_handle));
    DXF_TRY(w.write_string(102, "}"));
  }
  // The reactors use 330 as well. The owner is recognised by standing outside the braces, so it
  // must come after the closing group.
  return w.write_handle(330, o.owner);
}

}  // namespace

// The marker is a parameter so that the same layers can be written under another class name;
// BodyWriter passes the block one.
WriteResult write_angular_constraint_layers(DxfTextWriter& w, const obj::BlockAngularConstraintParameter& b,
                                            std::string_view marker) {
  DXF_TRY(write_constraint_part(w, b.two_point, b.dependency));
  DXF_TRY(w.write_string(100, marker));
  DXF_TRY(w.write_point3(1011, b.point_1011));
  DXF_TRY(w.write_point3(1012, b.point_1012));
  DXF_TRY(write_expression_tail(w, b.name_305, b.name_306, b.value));
  DXF_TRY(w.write_bool(280, b.flag_280));
  return write_value_set(w, b.value_set, 96, 128, 175, 307);
}

WriteResult write_eval_expr(DxfTextWriter& w, const obj::BlockEvalExpr& e) {
  DXF_TRY(w.write_string(100, "AcDbEvalExpr"));
  DXF_TRY(w.write_i32(90, e.expr_id));
  DXF_TRY(w.write_i32(98, e.number_98));
  DXF_TRY(w.write_i32(99, e.number_99));
  // An expression without a value ends after 99, with neither the 1 nor the 70 group.
  if (e.value_code == obj::kNoEvalValueCode) return {};
  DXF_TRY(w.write_string(1, ""));
  DXF_TRY(w.write_i16(70, e.value_code));
  const obj::EvalExpressionValue& v = e.value;
  switch (v.kind) {
    case VK::None: return {};
    case VK::Real: return w.write_double(140, v.real);
    case VK::Point: {
      // Only 10 and 11 are kept as point codes. Value code 11 puts x on 11 and y on 21, while a
      // point with any other code, say 40, falls back to 10 and 20.
      const std::int32_t c = e.value_code == 10 || e.value_code == 11 ? e.value_code : 10;
      DXF_TRY(w.write_double(c, v.point.x));
      return w.write_double(c + 10, v.point.y);
    }
    case VK::Text: return w.write_string(1, v.text);
    // The second 90 of this layer; the first holds the expression id. Position tells them apart,
    // so the value has to stay last.
    case VK::Int32: return w.write_i32(90, v.int32);
    case VK::Handle: return w.write_handle(91, v.handle);
    case VK::Int16: return w.write_i16(70, v.int16);
  }
  return {};
}

// The base of grips, parameters and actions. Both this layer and the expression layer write 98 and
// 99, from different fields, and the marker between them separates the pairs.
WriteResult write_block_element(DxfTextWriter& w, const obj::BlockElement& e) {
  DXF_TRY(write_eval_expr(w, e.expr));
  DXF_TRY(w.write_string(100, "AcDbBlockElement"));
  DXF_TRY(w.write_string(300, e.name));
  DXF_TRY(w.write_i32(98, e.number_98));
  DXF_TRY(w.write_i32(99, e.number_99));
  return w.write_i32(1071, e.number_1071);
}

WriteResult write_action_connections(DxfSectionWriter& s, std::span<const obj::BlockConnection> list,
                                     std::int32_t value_code, std::int32_t name_code) {
  // Past 99 the values would land on the subclass marker and past 309 the names on binary and
  // handle codes: such entries are cut, never written as structure.
  const auto room = static_cast<std::size_t>(std::max(0, std::min(100 - value_code, 310 - name_code)));
  const std::size_t n = std::min(list.size(), room);
  // Counts the shortened list once, however many entries it loses.
  if (n < list.size()) ++s.cut_connection_lists;
  // All values go first, then all names, and each entry raises the code by one. Two entries from
  // 92 and 301 give 92, 93, 301, 302. No count is written.
  for (std::size_t i = 0; i < n; ++i) DXF_TRY(s.w.write_i32(value_code + static_cast<std::int32_t>(i), list[i].id));
  for (std::size_t i = 0; i < n; ++i)
    DXF_TRY(s.w.write_string(name_code + static_cast<std::int32_t>(i), list[i].name));
  return {};
}

WriteResult write_block_visibility_parameter(DxfTextWriter& w, const obj::BlockVisibilityParameter& p) {
  const obj::Block1PtParameter& one = p.one_point;
  const obj::BlockElement& element = one.parameter.element;
  const obj::BlockEvalExpr& expr = element.expr;
  DXF_TRY(w.write_string(0, "BLOCKVISIBILITYPARAMETER"));
  DXF_TRY(w.write_handle(5, p.handle));
  DXF_TRY(w.write_handle(330, p.owner));
  // Written out here because write_eval_expr gives different groups: it leaves out the value code
  // when there is no value, adds a 1 group, and puts a real on 140. Here 70 is always present and
  // a real goes on 40.
  DXF_TRY(w.write_string(100, "AcDbEvalExpr"));
  DXF_TRY(w.write_i32(90, expr.expr_id));
  DXF_TRY(w.write_i32(98, expr.number_98));
  DXF_TRY(w.write_i32(99, expr.number_99));
  DXF_TRY(w.write_i16(70, expr.value_code));
  DXF_TRY(write_fixed_value(w, expr.value));
  DXF_TRY(w.write_string(100, "AcDbBlockElement"));
  DXF_TRY(w.write_string(300, element.name));
  DXF_TRY(w.write_i32(98, element.number_98));
  DXF_TRY(w.write_i32(99, element.number_99));
  DXF_TRY(w.write_i32(1071, element.number_1071));
  DXF_TRY(w.write_string(100, "AcDbBlockParameter"));
  DXF_TRY(w.write_bool(280, one.parameter.flag_280));
  DXF_TRY(w.write_bool(281, one.parameter.flag_281));
  DXF_TRY(w.write_string(100, "AcDbBlock1PtParameter"));
  DXF_TRY(write_point_groups(w, 1010, one.point));
  DXF_TRY(w.write_i32(93, one.number_93));
  DXF_TRY(write_counted_connections(w, 170, one.connections_170, 91, 301));
  DXF_TRY(write_counted_connections(w, 171, one.connections_171, 92, 302));
  DXF_TRY(w.write_string(100, "AcDbBlockVisibilityParameter"));
  DXF_TRY(w.write_bool(281, p.initialized));
  DXF_TRY(w.write_string(301, p.visibility_name));
  DXF_TRY(w.write_string(302, p.visibility_description));
  DXF_TRY(w.write_bool(91, p.flag_91));
  // The full entity list comes before the states, and each state below then lists handles of its
  // own under 332 and 333, apart from the 331 used here.
  DXF_TRY(w.write_i32(93, clamped_i32(p.entity_handles.size())));
  for (const Handle h : p.entity_handles) DXF_TRY(w.write_handle(331, h));
  DXF_TRY(w.write_i32(92, clamped_i32(p.states.size())));
  for (const obj::BlockVisibilityState& state : p.states) {
    DXF_TRY(w.write_string(303, state.name));
    // Each state counts its two lists separately, so empty ones still show. A state with two
    // entities and no parameters gives 303, 94=2, 332, 332, 95=0.
    DXF_TRY(w.write_i32(94, clamped_i32(state.entity_handles().size())));
    for (const Handle h : state.entity_handles()) DXF_TRY(w.write_handle(332, h));
    DXF_TRY(w.write_i32(95, clamped_i32(state.parameter_handles().size())));
    for (const Handle h : state.parameter_handles()) DXF_TRY(w.write_handle(333, h));
  }
  return {};
}

// Tells the caller through written whether a record was begun. An object that cannot be restored
// returns success with written false and nothing appended; after a failed write, written is true
// and part of the record may be in the buffer.
WriteResult write_dynamic_block_object(DxfSectionWriter& s, const obj::DynamicBlockData& o, bool& written) {
  written = false;
  if (is_unrestorable_assoc_object(o.dxf_name)) return {};
  written = true;
  // Must be tested before write_head, as this writer emits its own record start and a second one
  // would split the record in two.
  if (const auto* visibility = o.data.as<obj::BlockVisibilityParameter>())
    return write_block_visibility_parameter(s.w, *visibility);
  DXF_TRY(write_head(s, o));
  return std::visit(BodyWriter{s, o}, o.data.body);
}

}  // namespace drevanto::io::dxf::writer
