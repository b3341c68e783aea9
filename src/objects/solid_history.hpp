#pragma once
// Solid histories: the history record of a 3D solid, region, body or surface and the nodes of
// its construction tree (primitives, Booleans, fillets, chamfers, profile-based shapes, stored
// bodies). Both are payload shapes of the dynamic-block object kind.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "entities/acis_data.hpp"
#include "entities/surface.hpp"
#include "objects/dynamic_block_parts.hpp"
#include "types/color.hpp"
#include "types/handle.hpp"
#include "types/geometry.hpp"

namespace drevanto::objects {

struct SolidHistoryRecord {  // AcDbShHistory
  std::int32_t number_90 = 0;
  std::int32_t number_91 = 0;
  Handle handle_360 = kNoHandle;  // the evaluation graph when there is one
  std::int32_t number_92 = 0;     // the current node's id
  bool flag_280 = false;
  bool flag_281 = false;
};

struct SolidHistoryNodeBase {  // AcDbShHistoryNode, behind its evaluation expression
  BlockEvalExpr expr;
  std::int32_t number_90 = 0;
  std::int32_t number_91 = 0;
  // In read order; written as groups 40 to 55.
  std::array<double, 16> transform{};
  Color color = Color::by_layer();
  std::int32_t number_92 = 0;
  Handle material = kNoHandle;

  // The evaluation expression as the writer emits it (a copy): a type code of 0 without a value
  // is saved as "no value", so the written expression stops after its 99 group.
  BlockEvalExpr saved_eval() const {
    BlockEvalExpr out = expr;
    if (out.value_code == 0 && out.value.kind == EvalExpressionValue::Kind::None) out.value_code = kNoEvalValueCode;
    return out;
  }
};

enum class SolidHistoryNodeKind : std::uint8_t {
  None = 0,
  Box = 1,
  Wedge = 2,
  Sphere = 3,
  Cylinder = 4,
  Cone = 5,
  Pyramid = 6,
  Torus = 7,
  Boolean = 8,
  Brep = 9,
  Fillet = 10,
  Chamfer = 11,
  Sweep = 12,
  Extrusion = 13,
  Loft = 14,
  Revolve = 15,
};

// Box, wedge, sphere, cylinder, cone, pyramid and torus: the kind says how many values count.
struct ShPrimitive {
  std::int32_t number_90 = 0;
  std::int32_t number_91 = 0;
  std::array<double, 4> values{};  // 40, 41, 42, 43 in read order
  std::int32_t number_92 = 0;      // the pyramid's, between its first and second value
};

struct ShBoolean {
  std::int32_t number_90 = 0;
  std::int32_t number_91 = 0;
  std::uint8_t byte_280 = 0;
  std::int32_t number_92 = 0;
  std::int32_t number_93 = 0;
};

struct ShBrep {
  entities::AcisData modeler;
};

struct ShFillet {
  std::int32_t number_90 = 0, number_91 = 0, number_92 = 0;
  std::vector<std::int32_t> numbers_94;
  std::vector<double> values_41, values_42, values_43;
};

struct ShChamfer {
  std::int32_t number_90 = 0, number_91 = 0, number_92 = 0;
  double value_41 = 0.0, value_42 = 0.0;
  std::vector<std::int32_t> numbers_94;
  std::int32_t number_95 = 0;
};

struct ShSweepBase {  // AcDbShSweepBase, shared by sweeps and extrusions
  std::int32_t number_90 = 0, number_91 = 0;
  Vector3 vector_10;
  double value_42 = 0.0, value_43 = 0.0, value_44 = 0.0, value_45 = 0.0, value_48 = 0.0, value_49 = 0.0;
  bool flag_290 = false;
  std::uint8_t byte_70 = 0, byte_71 = 0;
  bool flag_292 = false, flag_293 = false, flag_294 = false, flag_295 = false;
  Vector3 vector_2;
  bool flag_296 = false;
  std::array<double, 16> matrix_46{};
  std::array<double, 16> matrix_47{};
  std::optional<entities::EmbeddedEntity> entity_92;
  std::optional<entities::EmbeddedEntity> entity_93;
};

// The loft data DXF has no groups for, carried through the program's own xrecord.
struct LoftOptions {
  std::optional<entities::EmbeddedEntity> path;
  std::vector<std::uint64_t> indexes;  // 91
  double start_draft_angle = 0.0, end_draft_angle = 0.0;
  double start_draft_magnitude = 0.0, end_draft_magnitude = 0.0;
  double factor_44 = 0.5, factor_45 = 0.5;
  std::int32_t mode = 0;  // 70
  std::int32_t option_71 = 1, option_72 = 1;
  std::array<bool, 4> flags{false, false, false, true};  // 290, 293, 291, 292 in field order
};

struct ShLoft {
  std::vector<entities::SharedEmbeddedEntity> entities_92;  // cross sections
  std::vector<entities::SharedEmbeddedEntity> entities_95;  // guides
  std::optional<entities::EmbeddedEntity> entity_98;  // path
  double value_41 = 0.0, value_42 = 0.0, value_43 = 0.0, value_44 = 0.0;
  std::array<bool, 8> flags_290{};
  std::int32_t closing_number = 0;
  std::optional<LoftOptions> loft_options;
};

struct ShRevolve {
  std::int32_t number_90 = 0, number_91 = 0;
  Vector3 point_10;
  Vector3 vector_11;
  double value_40 = 0.0, value_41 = 0.0, value_43 = 0.0, value_44 = 0.0, value_45 = 0.0, value_46 = 0.0;
  bool flag_290 = false, flag_291 = false;
  std::optional<entities::EmbeddedEntity> entity_92;
};

struct SolidHistoryNode {
  SolidHistoryNodeKind kind = SolidHistoryNodeKind::None;
  SolidHistoryNodeBase base;
  std::variant<std::monostate, ShPrimitive, ShBoolean, ShBrep, ShFillet, ShChamfer, ShSweepBase, ShLoft, ShRevolve>
      data;
};

// The record names of the node kinds, "ACSH_BOX_CLASS" ..., indexed by kind (none for kind 0).
std::string_view solid_history_node_name(SolidHistoryNodeKind kind);

// The node id: the evaluation record's id when it is 1 or more, else the base's group-92 value.
inline std::int32_t solid_history_node_id(const SolidHistoryNodeBase& base) {
  return base.expr.expr_id >= 1 ? base.expr.expr_id : base.number_92;
}

}  // namespace drevanto::objects
