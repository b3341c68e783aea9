/*
 * Defines a value type for each payload shape, the variant that holds one of them, and a walk over
 * the handles inside. The kind table supplies both the enum numbers and the shape each kind is
 * declared with, but kind and body are stored side by side and can disagree; has_declared_shape
 * tests the match. An object starts from make with an empty body, and its data is replaced later.
 * The walk hands out references, so a callback can rewrite handles in place, and it chooses its
 * path from the shape held, not from kind.
 */
#pragma once
// Dynamic-block objects (parameters, grips, actions, the evaluation graph and small objects), kept
// as one object kind that carries its record name, class name and a payload of one of the kinds
// of dynamic_block_kinds.def.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "objects/block_visibility.hpp"
#include "objects/dynamic_block_parts.hpp"
#include "objects/object.hpp"
#include "objects/solid_history.hpp"

namespace drevanto::objects {

// --- payload shapes -------------------------------------------------------------------------------

struct BlockNoData {
  // This is the first alternative of Body, so a default-built payload holds it.
  friend bool operator==(const BlockNoData&, const BlockNoData&) = default;
};

struct BlockFlagsAndBlock {
  std::int16_t flags = 0;     // 70
  Handle block = kNoHandle;   // 340
  friend bool operator==(const BlockFlagsAndBlock&, const BlockFlagsAndBlock&) = default;
};

struct BlockProxyNode {  // AcDbDynamicBlockProxyNode
  BlockEvalExpr expr;
  friend bool operator==(const BlockProxyNode&, const BlockProxyNode&) = default;
};

struct BlockGripExpression {  // AcDbBlockGripExpr
  BlockEvalExpr expr;
  std::int32_t number_91 = 0;
  std::string name_300;
  friend bool operator==(const BlockGripExpression&, const BlockGripExpression&) = default;
};

// The alignment and linear grips.
struct BlockVectorGrip {
  // The walk reaches the expression's handle through grip.element, so this nesting needs its own
  // branch, apart from that of a plain BlockGrip.
  BlockGrip grip;
  Vector3 vector_140;
  friend bool operator==(const BlockVectorGrip&, const BlockVectorGrip&) = default;
};

struct BlockFlipGrip {
  BlockGrip grip;
  // Separate from grip.number_93, which the embedded grip carries under the same number.
  std::int32_t number_93 = 0;
  Vector3 vector_140;
  friend bool operator==(const BlockFlipGrip&, const BlockFlipGrip&) = default;
};

struct BlockAlignmentParameter {
  // The member name matters: for_each_handle recognises this family by the presence of two_point,
  // and a renamed member would drop the shape out of the walk without a compile error.
  Block2PtParameter two_point;
  bool flag_280 = false;
  friend bool operator==(const BlockAlignmentParameter&, const BlockAlignmentParameter&) = default;
};

struct BlockBasepointParameter {
  // As with two_point, for_each_handle finds this family by the member name one_point.
  Block1PtParameter one_point;
  Vector3 point_1011;
  Vector3 point_1012;
  friend bool operator==(const BlockBasepointParameter&, const BlockBasepointParameter&) = default;
};

struct BlockFlipParameter {
  Block2PtParameter two_point;
  std::string name_305, name_306, name_307, name_308;
  Vector3 point_1012;
  std::int32_t number_96 = 0;
  std::string name_309;
  friend bool operator==(const BlockFlipParameter&, const BlockFlipParameter&) = default;
};

struct BlockLinearParameter {
  Block2PtParameter two_point;
  std::string name_305, name_306;
  double value_140 = 0.0;
  BlockParamValueSetData value_set;
  friend bool operator==(const BlockLinearParameter&, const BlockLinearParameter&) = default;
};

struct BlockLookupParameter {
  Block1PtParameter one_point;
  std::int32_t number_94 = 0;
  std::string name_303, name_304;
  friend bool operator==(const BlockLookupParameter&, const BlockLookupParameter&) = default;
};

struct BlockPointParameter {
  Block1PtParameter one_point;
  std::string name_303, name_304;
  Vector3 point_1011;
  friend bool operator==(const BlockPointParameter&, const BlockPointParameter&) = default;
};

struct BlockPolarParameter {
  Block2PtParameter two_point;
  std::string name_305, name_306, name_307, name_308;
  double value_140 = 0.0;
  BlockParamValueSetData value_set_1;
  BlockParamValueSetData value_set_2;
  friend bool operator==(const BlockPolarParameter&, const BlockPolarParameter&) = default;
};

struct BlockRotationParameter {
  Block2PtParameter two_point;
  // Kept apart from two_point.end_point, although that field is also tied to group 1011.
  Vector3 point_1011;
  std::string name_305, name_306;
  double value_140 = 0.0;
  BlockParamValueSetData value_set;
  friend bool operator==(const BlockRotationParameter&, const BlockRotationParameter&) = default;
};

struct BlockUserParameter {
  Block1PtParameter one_point;
  std::int16_t number_90 = 0;
  Handle handle_330 = kNoHandle;
  std::string name_301;
  // Starts at 0, unlike the value_code inside the expression, which starts at kNoEvalValueCode
  // (-9999).
  std::int16_t value_code = 0;
  // A second value beside the one in one_point's expression; either may hold a handle, and the
  // walk looks at both.
  EvalExpressionValue value;
  std::int16_t number_170 = 0;
  friend bool operator==(const BlockUserParameter&, const BlockUserParameter&) = default;
};

struct BlockXyParameter {
  Block2PtParameter two_point;
  std::string name_305, name_306, name_307, name_308;
  // Declared ahead of value_140, so positional initialization takes the 141 value first.
  double value_141 = 0.0;
  double value_140 = 0.0;
  BlockParamValueSetData value_set_1;
  BlockParamValueSetData value_set_2;
  friend bool operator==(const BlockXyParameter&, const BlockXyParameter&) = default;
};

struct BlockAngularConstraintParameter {
  Block2PtParameter two_point;
  // The walk tests for a member of this name, so renaming it would silently leave the handle
  // unvisited.
  Handle dependency = kNoHandle;
  Vector3 point_1011;
  Vector3 point_1012;
  std::string name_305, name_306;
  double value = 0.0;
  bool flag_280 = false;
  BlockParamValueSetData value_set;
  friend bool operator==(const BlockAngularConstraintParameter&, const BlockAngularConstraintParameter&) = default;
};

struct BlockParameterDependencyBody {
  // The body holds only numbers and a name, so it matches no branch of for_each_handle.
  std::int16_t assoc_number_90 = 0;
  std::int16_t dim_number_90 = 0;
  std::string name_1;
  std::int16_t block_number_90 = 0;
  friend bool operator==(const BlockParameterDependencyBody&, const BlockParameterDependencyBody&) = default;
};

struct BlockMoveAction {
  BlockAction action;
  // A fixed pair: both slots exist even when nothing was read into them, and an untouched one has
  // id 0.
  std::array<BlockConnection, 2> connections;
  BlockActionDoubles doubles;
  friend bool operator==(const BlockMoveAction&, const BlockMoveAction&) = default;
};

struct BlockFlipAction {
  BlockAction action;
  std::array<BlockConnection, 4> connections;
  friend bool operator==(const BlockFlipAction&, const BlockFlipAction&) = default;
};

// The rotate and scale actions.
struct BlockBasePtAction {
  // The BlockAction sits one level deeper here than in the other actions, at action.action, which
  // is why the walk handles this shape separately.
  BlockActionWithBasePt action;
  // Distinct from action.connections, which the base-point part carries itself.
  std::vector<BlockConnection> connections;
  friend bool operator==(const BlockBasePtAction&, const BlockBasePtAction&) = default;
};

struct BlockArrayAction {
  BlockAction action;
  std::array<BlockConnection, 4> connections;
  double value_140 = 0.0;
  double value_141 = 0.0;
  friend bool operator==(const BlockArrayAction&, const BlockArrayAction&) = default;
};

// A lookup table holds its cells and columns by the thousand, most texts empty or repeated: the
// texts are shared names.
struct BlockLookupColumn {
  // Three numbers take 12 bytes and the two flags 2 more. Padded to 16, that leaves 16 bytes for
  // both names within the 32-byte limit below, so a further field may break the assertion.
  std::int32_t number_94 = 0, number_95 = 0, number_96 = 0;
  bool flag_282 = false;
  bool flag_281 = false;
  SharedName name_305;
  SharedName name_304;
  friend bool operator==(const BlockLookupColumn&, const BlockLookupColumn&) = default;
};
static_assert(sizeof(BlockLookupColumn) <= 32, "a column costs about its few bits");

struct BlockLookupAction {
  BlockAction action;
  // The counts are stored beside the vectors and nothing here keeps them in step with cells.size()
  // or columns.size(); code that changes the table has to update both.
  std::int32_t row_count = 0;     // 92
  std::int32_t column_count = 0;  // 93
  std::vector<SharedName> cells;
  std::vector<BlockLookupColumn> columns;
  bool flag_280 = false;
  friend bool operator==(const BlockLookupAction&, const BlockLookupAction&) = default;
};

struct BlockStretchHandle {
  // Visited by for_each_handle, while the indexes beside it are plain integers and stay untouched.
  Handle handle = kNoHandle;
  std::vector<std::int32_t> indexes;
  friend bool operator==(const BlockStretchHandle&, const BlockStretchHandle&) = default;
};

struct BlockStretchCode {
  // An integer and not a handle, so a callback that rewrites handles does not reach it.
  std::int32_t code = 0;
  std::vector<std::int32_t> indexes;
  friend bool operator==(const BlockStretchCode&, const BlockStretchCode&) = default;
};

struct BlockStretchAction {
  BlockAction action;
  std::array<BlockConnection, 2> connections;
  std::vector<Vector2> frame_points;
  std::vector<BlockStretchHandle> stretch_handles;
  std::vector<BlockStretchCode> stretch_codes;
  BlockActionDoubles doubles;
  friend bool operator==(const BlockStretchAction&, const BlockStretchAction&) = default;
};

struct BlockPolarStretchAction {
  BlockAction action;
  std::array<BlockConnection, 6> connections;
  std::vector<Vector2> frame_points;
  // A further list beside action.handles; the walk visits both.
  std::vector<Handle> handles;
  std::vector<BlockStretchHandle> stretch_handles;
  std::vector<BlockStretchCode> stretch_codes;
  double value_141 = 0.0;
  double value_140 = 0.0;
  std::vector<std::int32_t> numbers_77;
  friend bool operator==(const BlockPolarStretchAction&, const BlockPolarStretchAction&) = default;
};

struct BlockEvaluationNode {
  std::int32_t number_91 = 0, number_93 = 0, number_95 = 0;
  // The one handle in a node. Edges hold integers only, so a graph of three nodes gives three
  // calls whatever its edges are.
  Handle expression = kNoHandle;  // 360
  std::array<std::int32_t, 4> numbers_92{};
  // Absent and false are different states: an empty optional compares unequal to one holding
  // false, so equality tells them apart.
  std::optional<bool> flag_290;
  friend bool operator==(const BlockEvaluationNode&, const BlockEvaluationNode&) = default;
};

struct BlockEvaluationEdge {
  std::int32_t number_92 = 0, number_93 = 0, number_94 = 0;
  // Two values share the number 91 in their names, and the suffix alone tells them apart.
  std::int32_t number_91_a = 0, number_91_b = 0;
  std::array<std::int32_t, 5> numbers_92{};
  friend bool operator==(const BlockEvaluationEdge&, const BlockEvaluationEdge&) = default;
};

struct BlockEvaluationGraph {  // AcDbEvalGraph
  std::int32_t number_96 = 0;
  std::int32_t number_97 = 0;
  std::vector<BlockEvaluationNode> nodes;
  std::vector<BlockEvaluationEdge> edges;
  friend bool operator==(const BlockEvaluationGraph&, const BlockEvaluationGraph&) = default;
};

// --- the payload ----------------------------------------------------------------------------------

enum class DynamicBlockKind : std::uint8_t {
// Every row gives its enumerator an explicit number, so moving rows about does not change the
// values. The table is included again elsewhere with another X, hence the #undef after each use.
#define X(number, kind, shape) kind = number,
#include "objects/dynamic_block_kinds.def"
#undef X
};

// The body of a dynamic-block object: its kind and the data of the kind's shape.
struct DynamicBlockPayload {
  using Body = std::variant<BlockNoData, BlockFlagsAndBlock, BlockProxyNode, BlockGripExpression, BlockGrip,
                            BlockVectorGrip, BlockFlipGrip, BlockAlignmentParameter, BlockBasepointParameter,
                            BlockFlipParameter, BlockLinearParameter, BlockLookupParameter, BlockPointParameter,
                            BlockPolarParameter, BlockRotationParameter, BlockUserParameter,
                            BlockVisibilityParameter, BlockXyParameter, BlockAngularConstraintParameter,
                            BlockConstraintParameter, BlockParameterDependencyBody, BlockMoveAction,
                            BlockFlipAction, BlockBasePtAction, BlockArrayAction, BlockLookupAction,
                            BlockStretchAction, BlockPolarStretchAction, BlockEvaluationGraph,
                            SolidHistoryRecord, SolidHistoryNode>;
  // Set independently of body: assigning one does not update the other, so change them together,
  // for instance through of().
  DynamicBlockKind kind = DynamicBlockKind::Empty;
  Body body;

  template <typename Shape>
  static DynamicBlockPayload of(DynamicBlockKind kind, Shape shape) {
    // The variant picks its alternative from the type of shape, so a type that fits none of them
    // does not compile. A kind that is declared with another shape does compile and is stored as
    // given.
    return DynamicBlockPayload{kind, Body(std::move(shape))};
  }
  template <typename Shape>
  const Shape* as() const {
    // Null when body holds another shape; kind is not consulted. The pointer refers into this
    // payload, so it is no longer valid once body changes to another alternative.
    return std::get_if<Shape>(&body);
  }
};

// Whether the payload's shape is the one its kind is declared with.
bool has_declared_shape(const DynamicBlockPayload& payload);

// Calls `fn(Handle&)` on every handle the payload holds (the visibility parameter's own handle and
// owner excluded), in field order.
template <typename Fn>
void for_each_handle(DynamicBlockPayload& payload, Fn&& fn);

struct DynamicBlockData final : ObjectKind<DynamicBlockData, ObjectType::DynamicBlock> {
  SharedName dxf_name;    // the record name, shared with the class list
  SharedName class_name;  // the defining class name
  // Default-built to kind Empty with a BlockNoData body, which is the state make leaves it in.
  DynamicBlockPayload data;

  // Both names, no handles, and the payload that carries nothing until a reader replaces it.
  static DynamicBlockData make(SharedName dxf_name, SharedName class_name);
};

// --- handle visiting --------------------------------------------------------------------------------

namespace dynamic_block_detail {
// The helpers take the callback as an lvalue reference, so one callable serves the whole walk and
// state it gathers, such as a counter, is not lost in a copy.
template <typename Fn>
void value(EvalExpressionValue& v, Fn& fn) {
  // The kind decides, not the handle's content: a value of kind Int32 is passed over even if its
  // handle member is nonzero.
  if (v.kind == EvalExpressionValue::Kind::Handle) fn(v.handle);
}
template <typename Fn>
void expr(BlockEvalExpr& e, Fn& fn) { value(e.value, fn); }
template <typename Fn>
void element(BlockElement& e, Fn& fn) { expr(e.expr, fn); }
template <typename Fn>
void action(BlockAction& a, Fn& fn) {
  // The expression's handle comes before the list: with a handle value 5 and handles {7, 8}, fn
  // sees 5, 7, 8.
  element(a.element, fn);
  for (Handle& h : a.handles) fn(h);
}
template <typename Fn>
void stretch(std::vector<BlockStretchHandle>& list, Fn& fn) {
  for (BlockStretchHandle& s : list) fn(s.handle);
}
template <typename Fn>
void visibility(BlockVisibilityParameter& p, Fn& fn) {
  // Begins at the embedded element, so the parameter's own handle and owner are left out as the
  // declaration promises.
  element(p.one_point.parameter.element, fn);
  for (Handle& h : p.entity_handles) fn(h);
  for (BlockVisibilityState& s : p.states) {
    // The lists of a state may be absent; the test has to come before the two loops that
    // dereference them.
    if (!s.lists) continue;
    for (Handle& h : s.lists->entity_handles) fn(h);
    for (Handle& h : s.lists->parameter_handles) fn(h);
  }
}
}  // namespace dynamic_block_detail

template <typename Fn>
void for_each_handle(DynamicBlockPayload& payload, Fn&& fn) {
  namespace d = dynamic_block_detail;
  // The visitor is compiled once per alternative and the first matching branch wins, so the order
  // of the tests is part of the logic. A shape that matches none compiles and reports nothing, so
  // a new shape with handles needs a branch or one of the member names tested here. Handles are
  // not filtered: fn also receives kNoHandle.
  std::visit(
      [&](auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, BlockFlagsAndBlock>) fn(b.block);
        else if constexpr (std::is_same_v<T, BlockProxyNode> || std::is_same_v<T, BlockGripExpression>)
          d::expr(b.expr, fn);
        else if constexpr (std::is_same_v<T, BlockGrip>) d::element(b.element, fn);
        else if constexpr (std::is_same_v<T, BlockVectorGrip> || std::is_same_v<T, BlockFlipGrip>)
          d::element(b.grip.element, fn);
        else if constexpr (requires { b.one_point; } && !std::is_same_v<T, BlockVisibilityParameter>) {
          // Serves the basepoint, lookup, point and user parameters. The visibility parameter has
          // one_point too, but is excluded above because its entity and state lists need a branch
          // of their own.
          d::element(b.one_point.parameter.element, fn);
          if constexpr (std::is_same_v<T, BlockUserParameter>) {
            // Called even when the field is unset. With handle_330 at 0x2A and a value of kind
            // Real, fn gets 0x2A and nothing from the value.
            fn(b.handle_330);
            d::value(b.value, fn);
          }
        } else if constexpr (std::is_same_v<T, BlockVisibilityParameter>) d::visibility(b, fn);
        else if constexpr (requires { b.two_point; }) {
          d::element(b.two_point.parameter.element, fn);
          // Holds for the two constraint parameter shapes; for the other two-point shapes the call
          // is not compiled at all.
          if constexpr (requires { b.dependency; }) fn(b.dependency);
        } else if constexpr (std::is_same_v<T, BlockBasePtAction>) d::action(b.action.action, fn);
        else if constexpr (requires { b.action; }) {
          // BlockBasePtAction also has a member named action, but of another type that d::action
          // does not accept, so its test must stay ahead of this one.
          d::action(b.action, fn);
          // True for the stretch and polar stretch actions; move, flip, array and lookup actions
          // stop after their common part.
          if constexpr (requires { b.stretch_handles; }) d::stretch(b.stretch_handles, fn);
          if constexpr (std::is_same_v<T, BlockPolarStretchAction>)
            for (Handle& h : b.handles) fn(h);
        } else if constexpr (std::is_same_v<T, BlockEvaluationGraph>) {
          // Passed by reference into the node, so a rewritten expression handle takes effect in
          // the graph itself.
          for (BlockEvaluationNode& n : b.nodes) fn(n.expression);
        } else if constexpr (std::is_same_v<T, SolidHistoryRecord>) {
          fn(b.handle_360);
        } else if constexpr (std::is_same_v<T, SolidHistoryNode>) {
          // The node's evaluation expression comes first and its material second; both live in the
          // shared base part.
          d::expr(b.base.expr, fn);
          fn(b.base.material);
        }
      },
      payload.body);
}

}  // namespace drevanto::objects
