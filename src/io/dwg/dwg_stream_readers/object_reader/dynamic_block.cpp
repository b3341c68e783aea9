/*
 * Decodes the body of a dynamic-block record into a payload chosen by class name.
 * read_dynamic_block_data looks the name up in kLayouts and calls that row's reader, which builds
 * its shape from nested shared parts: expression, element, then parameter, grip or action. The
 * state they share is the reader's position, which each field read moves on, so the statement
 * order in these functions is the record format itself. Swapping two reads, or dropping one whose
 * value seems unneeded, shifts what follows. Counts read from the record pass through list_count
 * before they drive a loop.
 */
#include "io/dwg/dwg_stream_readers/object_reader/dynamic_block.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

using namespace fields;
namespace obj = objects;
using obj::DynamicBlockKind;
using obj::DynamicBlockPayload;

namespace {

// Least cost of one connection, a BL and a text, for checking counts. It has to agree with what
// read_block_connection reads: a figure above the real minimum could turn down valid lists.
constexpr ItemBits kConnectionBits{least::kBL, least::kT, 0};
constexpr ItemBits kLongBits{least::kBL, 0, 0};

// The caller reads the count, since some lists store it as a BS and others as a BL; the items are
// BL either way. The loop runs to n, the result of list_count, not to the raw count.
std::vector<std::int32_t> longs(DwgMergedReader& r, std::int64_t count) {
  const std::int64_t n = list_count(r, count, kLongBits);
  std::vector<std::int32_t> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) out.push_back(bl(r));
  return out;
}

// The items cost handle bits only, so the data and text parts of the least size are zero.
std::vector<Handle> handles(DwgMergedReader& r, std::int64_t count) {
  const std::int64_t n = list_count(r, count, ItemBits{0, 0, least::kH});
  std::vector<Handle> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) out.push_back(h(r));
  return out;
}

// Points are pairs of raw 64-bit doubles with no short form, so the size is exact: 10 points take
// 1280 bits.
std::vector<Vector2> raw_points(DwgMergedReader& r, std::int64_t count) {
  const std::int64_t n = list_count(r, count, ItemBits{2 * 64, 0, 0});
  std::vector<Vector2> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) out.push_back(rd2(r));
  return out;
}

// For connections stored without a count. N is part of the record's layout, so a wrong N leaves
// the fields after it misaligned.
template <std::size_t N>
std::array<obj::BlockConnection, N> fixed_connections(DwgMergedReader& r) {
  std::array<obj::BlockConnection, N> out;
  for (obj::BlockConnection& c : out) c = read_block_connection(r);
  return out;
}

// Reserves and reads n items without checking n, so callers pass either a constant or a count that
// list_count has already returned.
std::vector<obj::BlockConnection> connection_run(DwgMergedReader& r, std::size_t n) {
  std::vector<obj::BlockConnection> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(read_block_connection(r));
  return out;
}

// Signed 32-bit product that saturates instead of wrapping.
std::int32_t saturating_product(std::int32_t a, std::int32_t b) {
  // The 64-bit product cannot overflow, as its size is at most 2^62. For 65536 * 65536 it is
  // 4294967296, which is clamped to 2147483647; wrapped to 32 bits it would be 0 and look like an
  // empty table.
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  if (p > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (p < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(p);
}

// --- the layouts, one per shape (or per kind where one shape reads two ways) ---------------------------

obj::BlockFlagsAndBlock read_flags_and_block(DwgMergedReader& r) {
  obj::BlockFlagsAndBlock o;
  o.flags = bs(r);
  o.block = h(r);
  return o;
}

obj::BlockProxyNode read_proxy_node(DwgMergedReader& r) { return {read_block_eval_expr(r)}; }

obj::BlockGripExpression read_grip_expression(DwgMergedReader& r) {
  obj::BlockGripExpression o;
  o.expr = read_block_eval_expr(r);
  o.number_91 = bl(r);
  o.name_300 = t(r);
  return o;
}

// Serves both the alignment and the linear grip, which differ only in the kind stored with the
// payload.
obj::BlockVectorGrip read_vector_grip(DwgMergedReader& r) {
  obj::BlockVectorGrip o;
  o.grip = read_block_grip(r);
  o.vector_140 = bd3(r);
  return o;
}

obj::BlockFlipGrip read_flip_grip(DwgMergedReader& r) {
  obj::BlockFlipGrip o;
  o.grip = read_block_grip(r);
  // A second BL, apart from the number_93 that read_block_grip has already taken into o.grip.
  o.number_93 = bl(r);
  o.vector_140 = bd3(r);
  return o;
}

obj::BlockAlignmentParameter read_alignment_parameter(DwgMergedReader& r) {
  obj::BlockAlignmentParameter o;
  o.two_point = read_block_2pt_parameter(r);
  o.flag_280 = b(r);
  return o;
}

obj::BlockBasepointParameter read_basepoint_parameter(DwgMergedReader& r) {
  obj::BlockBasepointParameter o;
  o.one_point = read_block_1pt_parameter(r);
  o.point_1011 = bd3(r);
  o.point_1012 = bd3(r);
  return o;
}

// The digits in the member names do not give the reading order: name_309 comes last, after the
// point and the BL, not next to name_308.
obj::BlockFlipParameter read_flip_parameter(DwgMergedReader& r) {
  obj::BlockFlipParameter o;
  o.two_point = read_block_2pt_parameter(r);
  o.name_305 = t(r);
  o.name_306 = t(r);
  o.name_307 = t(r);
  o.name_308 = t(r);
  o.point_1012 = bd3(r);
  o.number_96 = bl(r);
  o.name_309 = t(r);
  return o;
}

obj::BlockLinearParameter read_linear_parameter(DwgMergedReader& r) {
  obj::BlockLinearParameter o;
  o.two_point = read_block_2pt_parameter(r);
  o.name_305 = t(r);
  o.name_306 = t(r);
  o.value_140 = bd(r);
  // The value set ends with a counted list, so its length varies from record to record.
  o.value_set = read_block_param_value_set(r);
  return o;
}

obj::BlockLookupParameter read_lookup_parameter(DwgMergedReader& r) {
  obj::BlockLookupParameter o;
  o.one_point = read_block_1pt_parameter(r);
  o.number_94 = bl(r);
  o.name_303 = t(r);
  o.name_304 = t(r);
  return o;
}

obj::BlockPointParameter read_point_parameter(DwgMergedReader& r) {
  obj::BlockPointParameter o;
  o.one_point = read_block_1pt_parameter(r);
  o.name_303 = t(r);
  o.name_304 = t(r);
  o.point_1011 = bd3(r);
  return o;
}

obj::BlockPolarParameter read_polar_parameter(DwgMergedReader& r) {
  obj::BlockPolarParameter o;
  o.two_point = read_block_2pt_parameter(r);
  o.name_305 = t(r);
  o.name_306 = t(r);
  o.name_307 = t(r);
  o.name_308 = t(r);
  o.value_140 = bd(r);
  // Two sets back to back, with no marker between them. The second starts where the first one's
  // value list ends, so both must be read in full and in this order.
  o.value_set_1 = read_block_param_value_set(r);
  o.value_set_2 = read_block_param_value_set(r);
  return o;
}

obj::BlockRotationParameter read_rotation_parameter(DwgMergedReader& r) {
  obj::BlockRotationParameter o;
  o.two_point = read_block_2pt_parameter(r);
  // Here the point comes before the names, unlike in read_point_parameter, where it follows them.
  o.point_1011 = bd3(r);
  o.name_305 = t(r);
  o.name_306 = t(r);
  o.value_140 = bd(r);
  o.value_set = read_block_param_value_set(r);
  return o;
}

obj::BlockUserParameter read_user_parameter(DwgMergedReader& r) {
  obj::BlockUserParameter o;
  o.one_point = read_block_1pt_parameter(r);
  o.number_90 = bs(r);
  o.handle_330 = h(r);
  o.name_301 = t(r);
  // The code must be read first because it selects how the value is stored: 40 takes a BD, 70 a
  // BS. With a code that read_block_eval_value does not know, no value is consumed and number_170
  // is read straight after the code.
  o.value_code = bs(r);
  o.value = read_block_eval_value(r, o.value_code);
  o.number_170 = bs(r);
  return o;
}

obj::BlockXyParameter read_xy_parameter(DwgMergedReader& r) {
  obj::BlockXyParameter o;
  o.two_point = read_block_2pt_parameter(r);
  o.name_305 = t(r);
  o.name_306 = t(r);
  o.name_307 = t(r);
  o.name_308 = t(r);
  // value_141 is stored ahead of value_140 here; read_array_action has them the other way round.
  o.value_141 = bd(r);
  o.value_140 = bd(r);
  o.value_set_1 = read_block_param_value_set(r);
  o.value_set_2 = read_block_param_value_set(r);
  return o;
}

// Used for both the angular constraint parameter and its entity form. It is close to
// read_block_constraint_parameter but has two extra points after the handle and a flag before the
// value set, so the two cannot be merged.
obj::BlockAngularConstraintParameter read_angular_constraint(DwgMergedReader& r) {
  obj::BlockAngularConstraintParameter o;
  o.two_point = read_block_2pt_parameter(r);
  o.dependency = h(r);
  o.point_1011 = bd3(r);
  o.point_1012 = bd3(r);
  o.name_305 = t(r);
  o.name_306 = t(r);
  o.value = bd(r);
  o.flag_280 = b(r);
  o.value_set = read_block_param_value_set(r);
  return o;
}

// This body has no leading expression or element, so its first BS is read at once. The three
// numbers are BS, although other shapes store many of their numbers as BL.
obj::BlockParameterDependencyBody read_dependency_body(DwgMergedReader& r) {
  obj::BlockParameterDependencyBody o;
  o.assoc_number_90 = bs(r);
  o.dim_number_90 = bs(r);
  o.name_1 = t(r);
  o.block_number_90 = bs(r);
  return o;
}

obj::BlockMoveAction read_move_action(DwgMergedReader& r) {
  obj::BlockMoveAction o;
  o.action = read_block_action(r);
  // Two connections, with no count in front of them; the doubles follow directly.
  o.connections = fixed_connections<2>(r);
  o.doubles = read_block_action_doubles(r);
  return o;
}

obj::BlockFlipAction read_flip_action(DwgMergedReader& r) {
  obj::BlockFlipAction o;
  o.action = read_block_action(r);
  o.connections = fixed_connections<4>(r);
  return o;
}

obj::BlockBasePtAction read_rotate_action(DwgMergedReader& r) {
  obj::BlockBasePtAction o;
  o.action = read_block_action_with_base_pt(r);
  // One connection on top of the two that read_block_action_with_base_pt stores in o.action, so a
  // rotate action has three in total.
  o.connections = connection_run(r, 1);
  return o;
}

obj::BlockBasePtAction read_scale_action(DwgMergedReader& r) {
  obj::BlockBasePtAction o;
  o.action = read_block_action_with_base_pt(r);
  // Three more after the two in the base part, five in total. They go into the same shape as the
  // rotate action's, which is why connections is a vector here and not a fixed array.
  o.connections = connection_run(r, 3);
  return o;
}

obj::BlockArrayAction read_array_action(DwgMergedReader& r) {
  obj::BlockArrayAction o;
  o.action = read_block_action(r);
  o.connections = fixed_connections<4>(r);
  o.value_140 = bd(r);
  o.value_141 = bd(r);
  return o;
}

obj::BlockLookupAction read_lookup_action(DwgMergedReader& r) {
  obj::BlockLookupAction o;
  o.action = read_block_action(r);
  o.row_count = bl(r);
  o.column_count = bl(r);
  // The cell count is not stored but derived: 3 rows and 2 columns mean 6 texts, kept as one flat
  // list. The product saturates so that a huge table reaches list_count as a huge count and not as
  // a small wrapped one.
  const std::int64_t cells = list_count(r, saturating_product(o.row_count, o.column_count), ItemBits{0, least::kT, 0});
  // Both lists are reserved whole: each count is one the record holds at the least size, an item
  // costs a few tens of times that, and growing by doubling would hold up to three times the list.
  o.cells.reserve(static_cast<std::size_t>(cells));
  for (std::int64_t i = 0; i < cells; ++i) o.cells.emplace_back(t(r));
  // The least size mirrors the loop below: three BL, two flags and two texts for a column. A field
  // added to the loop belongs here as well.
  const std::int64_t columns =
      list_count(r, o.column_count, ItemBits{3 * least::kBL + 2 * least::kB, 2 * least::kT, 0});
  o.columns.reserve(static_cast<std::size_t>(columns));
  for (std::int64_t i = 0; i < columns; ++i) {
    obj::BlockLookupColumn c;
    c.number_94 = bl(r);
    c.number_95 = bl(r);
    c.number_96 = bl(r);
    // Each flag comes just before its text, 282 before 305 and 281 before 304, so the pairs must
    // not be regrouped.
    c.flag_282 = b(r);
    c.name_305 = t(r);
    c.flag_281 = b(r);
    c.name_304 = t(r);
    o.columns.push_back(std::move(c));
  }
  // Stored after both lists, so it is read even when the table has no cells or columns.
  o.flag_280 = b(r);
  return o;
}

// The stretch action counts each index list with a BS, the polar stretch action with a BL.
template <bool kShortCounts>
std::vector<obj::BlockStretchHandle> stretch_handles(DwgMergedReader& r) {
  // An entry needs at least its handle and its index count. The indexes are left out of the least
  // size because an entry may have none.
  const std::int64_t n =
      list_count(r, bl(r), ItemBits{kShortCounts ? least::kBS : least::kBL, 0, least::kH});
  std::vector<obj::BlockStretchHandle> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) {
    obj::BlockStretchHandle s;
    s.handle = h(r);
    // Only the width of the count changes with kShortCounts; longs reads the indexes as BL in both
    // cases.
    s.indexes = longs(r, kShortCounts ? bs(r) : bl(r));
    out.push_back(std::move(s));
  }
  return out;
}

template <bool kShortCounts>
std::vector<obj::BlockStretchCode> stretch_codes(DwgMergedReader& r) {
  // Same pattern as stretch_handles, but the entry starts with a BL code in place of a handle, so
  // nothing is charged to the handle part.
  const std::int64_t n = list_count(r, bl(r), ItemBits{least::kBL + (kShortCounts ? least::kBS : least::kBL), 0, 0});
  std::vector<obj::BlockStretchCode> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n; ++i) {
    obj::BlockStretchCode c;
    c.code = bl(r);
    c.indexes = longs(r, kShortCounts ? bs(r) : bl(r));
    out.push_back(std::move(c));
  }
  return out;
}

obj::BlockStretchAction read_stretch_action(DwgMergedReader& r) {
  obj::BlockStretchAction o;
  o.action = read_block_action(r);
  o.connections = fixed_connections<2>(r);
  // The count is read as an argument, thus before raw_points starts on the points. The other lists
  // written this way rely on the same order.
  o.frame_points = raw_points(r, bl(r));
  o.stretch_handles = stretch_handles<true>(r);
  o.stretch_codes = stretch_codes<true>(r);
  o.doubles = read_block_action_doubles(r);
  return o;
}

obj::BlockPolarStretchAction read_polar_stretch_action(DwgMergedReader& r) {
  obj::BlockPolarStretchAction o;
  o.action = read_block_action(r);
  o.connections = fixed_connections<6>(r);
  o.frame_points = raw_points(r, bl(r));
  // A plain handle list that the stretch action lacks. It precedes the lists that pair handles and
  // codes with indexes, and those use BL counts here.
  o.handles = handles(r, bl(r));
  o.stretch_handles = stretch_handles<false>(r);
  o.stretch_codes = stretch_codes<false>(r);
  // Two values with 141 first and no flag after them, so read_block_action_doubles would not fit.
  o.value_141 = bd(r);
  o.value_140 = bd(r);
  o.numbers_77 = longs(r, bl(r));
  return o;
}

obj::BlockEvaluationGraph read_evaluation_graph(DwgMergedReader& r) {
  obj::BlockEvaluationGraph g;
  g.number_96 = bl(r);
  g.number_97 = bl(r);
  // The least size allows for seven BL and one handle: three single numbers, which leaves four for
  // numbers_92.
  const std::int64_t nodes = list_count(r, bl(r), ItemBits{7 * least::kBL, 0, least::kH});
  reserve_list(r, g.nodes, nodes);
  for (std::int64_t i = 0; i < nodes; ++i) {
    obj::BlockEvaluationNode n;
    n.number_91 = bl(r);
    n.number_93 = bl(r);
    n.number_95 = bl(r);
    n.expression = h(r);
    // numbers_92 has a fixed length and no count of its own. It is read after the handle, while
    // the single numbers come before it.
    for (std::int32_t& v : n.numbers_92) v = bl(r);
    g.nodes.push_back(n);
  }
  // The edge count is stored behind the last node, so it can be found only by reading the nodes
  // first. Ten BL make up an edge: five single ones and the rest for numbers_92.
  const std::int64_t edges = list_count(r, bl(r), ItemBits{10 * least::kBL, 0, 0});
  reserve_list(r, g.edges, edges);
  for (std::int64_t i = 0; i < edges; ++i) {
    obj::BlockEvaluationEdge e;
    e.number_92 = bl(r);
    e.number_93 = bl(r);
    e.number_94 = bl(r);
    e.number_91_a = bl(r);
    e.number_91_b = bl(r);
    for (std::int32_t& v : e.numbers_92) v = bl(r);
    g.edges.push_back(e);
  }
  return g;
}

// --- the name table ---------------------------------------------------------------------------------

struct LayoutRow {
  // Has to be upper case, as the search compares it with an upper-cased class name.
  std::string_view name;
  DynamicBlockKind kind;
  // Takes the kind as well, because one reader may serve several rows and cannot tell from the
  // data which kind it is reading.
  DynamicBlockPayload (*read)(DwgMergedReader&, DynamicBlockKind);
};

// The layout readers return different types, so they cannot share one function pointer type. This
// template makes a wrapper for each reader with the common signature and joins the result with the
// row's kind.
template <auto Reader>
DynamicBlockPayload as_payload(DwgMergedReader& r, DynamicBlockKind kind) {
  return DynamicBlockPayload::of(kind, Reader(r));
}

using K = DynamicBlockKind;
// Aliases are separate rows with the same kind and reader, such as EVALUATION_GRAPH and
// ACAD_EVALUATION_GRAPH. Six grips share read_block_grip and six constraints share
// read_block_constraint_parameter, so there the kind is the only difference.
// BLOCKVISIBILITYPARAMETER has no row, so looking it up here yields nullopt.
constexpr LayoutRow kLayouts[] = {
    {"ACDB_BLOCKREPRESENTATION_DATA", K::FlagsAndBlock, as_payload<read_flags_and_block>},
    {"BLOCKREPRESENTATION", K::FlagsAndBlock, as_payload<read_flags_and_block>},
    {"DYNAMICBLOCKPURGEPREVENTER", K::FlagsAndBlock, as_payload<read_flags_and_block>},
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", K::FlagsAndBlock, as_payload<read_flags_and_block>},
    {"ACDB_DYNAMICBLOCKPROXYNODE", K::ProxyNode, as_payload<read_proxy_node>},
    {"DYNAMICBLOCKPROXYNODE", K::ProxyNode, as_payload<read_proxy_node>},
    {"BLOCKGRIPLOCATIONCOMPONENT", K::GripExpression, as_payload<read_grip_expression>},
    {"BLOCKALIGNMENTGRIP", K::AlignmentGrip, as_payload<read_vector_grip>},
    {"BLOCKFLIPGRIP", K::FlipGrip, as_payload<read_flip_grip>},
    {"BLOCKLINEARGRIP", K::LinearGrip, as_payload<read_vector_grip>},
    {"BLOCKLOOKUPGRIP", K::LookupGrip, as_payload<read_block_grip>},
    {"BLOCKPOLARGRIP", K::PolarGrip, as_payload<read_block_grip>},
    {"BLOCKROTATIONGRIP", K::RotationGrip, as_payload<read_block_grip>},
    {"BLOCKVISIBILITYGRIP", K::VisibilityGrip, as_payload<read_block_grip>},
    {"BLOCKXYGRIP", K::XyGrip, as_payload<read_block_grip>},
    {"BLOCKPROPERTIESTABLEGRIP", K::PropertiesTableGrip, as_payload<read_block_grip>},
    {"BLOCKALIGNMENTPARAMETER", K::AlignmentParameter, as_payload<read_alignment_parameter>},
    {"BLOCKBASEPOINTPARAMETER", K::BasepointParameter, as_payload<read_basepoint_parameter>},
    {"BLOCKFLIPPARAMETER", K::FlipParameter, as_payload<read_flip_parameter>},
    {"BLOCKLINEARPARAMETER", K::LinearParameter, as_payload<read_linear_parameter>},
    {"BLOCKLOOKUPPARAMETER", K::LookupParameter, as_payload<read_lookup_parameter>},
    {"BLOCKPOINTPARAMETER", K::PointParameter, as_payload<read_point_parameter>},
    {"BLOCKPOLARPARAMETER", K::PolarParameter, as_payload<read_polar_parameter>},
    {"BLOCKROTATIONPARAMETER", K::RotationParameter, as_payload<read_rotation_parameter>},
    {"BLOCKUSERPARAMETER", K::UserParameter, as_payload<read_user_parameter>},
    {"BLOCKXYPARAMETER", K::XyParameter, as_payload<read_xy_parameter>},
    {"BLOCKANGULARCONSTRAINTPARAMETER", K::AngularConstraintParameter, as_payload<read_angular_constraint>},
    {"BLOCKDIAMETRICCONSTRAINTPARAMETER", K::DiametricConstraintParameter,
     as_payload<read_block_constraint_parameter>},
    {"BLOCKRADIALCONSTRAINTPARAMETER", K::RadialConstraintParameter, as_payload<read_block_constraint_parameter>},
    {"BLOCKALIGNEDCONSTRAINTPARAMETER", K::AlignedConstraintParameter, as_payload<read_block_constraint_parameter>},
    {"BLOCKLINEARCONSTRAINTPARAMETER", K::LinearConstraintParameter, as_payload<read_block_constraint_parameter>},
    {"BLOCKHORIZONTALCONSTRAINTPARAMETER", K::HorizontalConstraintParameter,
     as_payload<read_block_constraint_parameter>},
    {"BLOCKVERTICALCONSTRAINTPARAMETER", K::VerticalConstraintParameter,
     as_payload<read_block_constraint_parameter>},
    {"ACDBBLOCKPARAMDEPENDENCYBODY", K::ParameterDependencyBody, as_payload<read_dependency_body>},
    {"BLOCKPARAMDEPENDENCYBODY", K::ParameterDependencyBody, as_payload<read_dependency_body>},
    {"BLOCKMOVEACTION", K::MoveAction, as_payload<read_move_action>},
    {"BLOCKFLIPACTION", K::FlipAction, as_payload<read_flip_action>},
    {"BLOCKROTATEACTION", K::RotateAction, as_payload<read_rotate_action>},
    {"BLOCKSCALEACTION", K::ScaleAction, as_payload<read_scale_action>},
    {"BLOCKARRAYACTION", K::ArrayAction, as_payload<read_array_action>},
    {"BLOCKLOOKUPACTION", K::LookupAction, as_payload<read_lookup_action>},
    {"BLOCKSTRETCHACTION", K::StretchAction, as_payload<read_stretch_action>},
    {"BLOCKPOLARSTRETCHACTION", K::PolarStretchAction, as_payload<read_polar_stretch_action>},
    {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", K::AngularConstraintParameterEntity,
     as_payload<read_angular_constraint>},
    {"ACAD_EVALUATION_GRAPH", K::EvaluationGraph, as_payload<read_evaluation_graph>},
    {"EVALUATION_GRAPH", K::EvaluationGraph, as_payload<read_evaluation_graph>},
};

}  // namespace

// --- shared parts ---------------------------------------------------------------------------------------

obj::EvalExpressionValue read_block_eval_value(DwgMergedReader& r, std::int16_t value_code) {
  using VK = obj::EvalExpressionValue::Kind;
  // Only the member matching kind is filled in; the others keep their defaults.
  obj::EvalExpressionValue v;
  switch (value_code) {
    case 1:
      v.kind = VK::Text;
      v.text = t(r);
      break;
    case 10:
    case 11:
      v.kind = VK::Point;
      // Two raw doubles, 128 bits, and no z, unlike the points read elsewhere with bd3.
      v.point.x = rd(r);
      v.point.y = rd(r);
      break;
    case 40:
      v.kind = VK::Real;
      v.real = bd(r);
      break;
    case 70:
      v.kind = VK::Int16;
      v.int16 = bs(r);
      break;
    case 90:
      v.kind = VK::Int32;
      v.int32 = bl(r);
      break;
    case 91:
      v.kind = VK::Handle;
      v.handle = h(r);
      break;
    // For a code not listed, no bits are consumed and kind keeps its default. The caller still
    // holds the code in value_code and goes on with its next field.
    default: break;
  }
  return v;
}

obj::BlockEvalExpr read_block_eval_expr(DwgMergedReader& r) {
  obj::BlockEvalExpr e;
  e.first_id = bl(r);
  e.number_98 = bl(r);
  e.number_99 = bl(r);
  e.value_code = bs(r);
  e.value = read_block_eval_value(r, e.value_code);
  // Its position depends on how much the value took up, so a wrong case in read_block_eval_value
  // would show first as a bad expr_id.
  e.expr_id = bl(r);
  return e;
}

obj::BlockElement read_block_element(DwgMergedReader& r) {
  obj::BlockElement e;
  e.expr = read_block_eval_expr(r);
  e.name = t(r);
  // Separate from the number_98 and number_99 inside expr: both pairs are stored, the expression's
  // first.
  e.number_98 = bl(r);
  e.number_99 = bl(r);
  e.number_1071 = bl(r);
  return e;
}

obj::BlockParameter read_block_parameter(DwgMergedReader& r) {
  obj::BlockParameter p;
  p.element = read_block_element(r);
  p.flag_280 = b(r);
  p.flag_281 = b(r);
  return p;
}

// A change to these fields must be carried over to kConnectionBits, which states their least size.
obj::BlockConnection read_block_connection(DwgMergedReader& r) {
  obj::BlockConnection c;
  c.id = bl(r);
  c.name = t(r);
  return c;
}

std::vector<obj::BlockConnection> read_block_connections(DwgMergedReader& r) {
  // A count of zero gives an empty vector, with just the BL consumed.
  const std::int64_t n = list_count(r, bl(r), kConnectionBits);
  return connection_run(r, static_cast<std::size_t>(n));
}

obj::Block1PtParameter read_block_1pt_parameter(DwgMergedReader& r) {
  obj::Block1PtParameter p;
  p.parameter = read_block_parameter(r);
  p.point = bd3(r);
  // Two lists, each with its own count, so an empty first list still takes up a BL before the
  // second begins.
  p.connections_170 = read_block_connections(r);
  p.connections_171 = read_block_connections(r);
  p.number_93 = bl(r);
  return p;
}

obj::Block2PtParameter read_block_2pt_parameter(DwgMergedReader& r) {
  obj::Block2PtParameter p;
  p.parameter = read_block_parameter(r);
  p.base_point = bd3(r);
  p.end_point = bd3(r);
  p.connections_171 = read_block_connections(r);
  p.connections_172 = read_block_connections(r);
  p.connections_173 = read_block_connections(r);
  p.connections_174 = read_block_connections(r);
  // A fixed-length array stored without a count, between the four connection lists and the flags.
  for (std::int32_t& v : p.numbers_91) v = bl(r);
  p.flags_177 = bs(r);
  return p;
}

obj::BlockParamValueSetData read_block_param_value_set(DwgMergedReader& r) {
  obj::BlockParamValueSetData s;
  s.flags = bl(r);
  s.minimum = bd(r);
  s.maximum = bd(r);
  s.increment = bd(r);
  // This count is a BS, while the connection and handle lists use BL. With a count of 3 the set
  // holds six BD: minimum, maximum, increment and three values.
  const std::int64_t n = list_count(r, bs(r), ItemBits{least::kBD, 0, 0});
  reserve_list(r, s.values, n);
  for (std::int64_t i = 0; i < n; ++i) s.values.push_back(bd(r));
  return s;
}

obj::BlockGrip read_block_grip(DwgMergedReader& r) {
  obj::BlockGrip g;
  g.element = read_block_element(r);
  g.number_91 = bl(r);
  g.number_92 = bl(r);
  g.location = bd3(r);
  // The flag sits between the location and the last number, apart from number_91 and number_92,
  // which come before the location.
  g.flag_280 = b(r);
  g.number_93 = bl(r);
  return g;
}

obj::BlockAction read_block_action(DwgMergedReader& r) {
  obj::BlockAction a;
  a.element = read_block_element(r);
  a.location = bd3(r);
  // The handle list is finished before the id count is read; reading both counts up front would
  // take the wrong bits for the second.
  a.handles = handles(r, bl(r));
  a.ids = longs(r, bl(r));
  return a;
}

obj::BlockActionWithBasePt read_block_action_with_base_pt(DwgMergedReader& r) {
  obj::BlockActionWithBasePt a;
  a.action = read_block_action(r);
  a.base_point = bd3(r);
  // Always two and uncounted, placed between the base point and the flag. Connections specific to
  // an action are read later by its own reader.
  a.connections = connection_run(r, 2);
  a.flag_280 = b(r);
  a.point_1012 = bd3(r);
  return a;
}

obj::BlockConstraintParameter read_block_constraint_parameter(DwgMergedReader& r) {
  obj::BlockConstraintParameter p;
  p.two_point = read_block_2pt_parameter(r);
  p.dependency = h(r);
  p.name_305 = t(r);
  p.name_306 = t(r);
  p.value = bd(r);
  p.value_set = read_block_param_value_set(r);
  return p;
}

obj::BlockActionDoubles read_block_action_doubles(DwgMergedReader& r) {
  obj::BlockActionDoubles d;
  d.value_140 = bd(r);
  d.value_141 = bd(r);
  // Read as an RC, a full byte, whereas the flag_280 members of other shapes are read with b.
  d.flag_280 = rc(r);
  return d;
}

std::optional<DynamicBlockPayload> read_dynamic_block_data(DwgMergedReader& reader, std::string_view class_name) {
  if (class_name.empty()) return std::nullopt;
  std::string upper(class_name);
  // Folds ASCII letters only, in a copy: "BlockMoveAction" becomes "BLOCKMOVEACTION" and selects
  // MoveAction. Other bytes stay as they are, so unlike dxf_name_to_type_code no Unicode case
  // mapping takes place.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The reader is not touched until a row matches, so after nullopt the caller can still try
  // another way of decoding from the same position.
  for (const LayoutRow& row : kLayouts)
    if (row.name == upper) return row.read(reader, row.kind);
  return std::nullopt;
}

}  // namespace drevanto::io::dwg
