#pragma once
// The parts every dynamic-block element is built from: the evaluation expression and its value,
// the block element, the parameter parts, connections, value sets, grips and actions. Fields are
// named after the DXF group they are written under.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// The evaluation value of dynamic-block parameters, grips, actions and nodes. Only the member of
// `kind` carries meaning; only the handle kind holds a handle.
struct EvalExpressionValue {
  enum class Kind : std::uint8_t { None, Real, Point, Text, Int32, Handle, Int16 };
  Kind kind = Kind::None;
  double real = 0.0;       // 140
  Vector2 point;           // two reals
  std::string text;        // 1
  std::int32_t int32 = 0;  // 90
  drevanto::Handle handle = kNoHandle;  // 91
  std::int16_t int16 = 0;  // 70

  friend bool operator==(const EvalExpressionValue&, const EvalExpressionValue&) = default;
};

// The value code that stands for "no value".
inline constexpr std::int16_t kNoEvalValueCode = -9999;

struct BlockEvalExpr {  // AcDbEvalExpr
  std::int32_t first_id = -1;  // not carried by DXF
  std::int32_t number_98 = 0;
  std::int32_t number_99 = 0;
  std::int16_t value_code = kNoEvalValueCode;  // 70
  EvalExpressionValue value;
  std::int32_t expr_id = 0;  // 90
  friend bool operator==(const BlockEvalExpr&, const BlockEvalExpr&) = default;
};

struct BlockElement {  // AcDbBlockElement
  BlockEvalExpr expr;
  std::string name;  // 300
  std::int32_t number_98 = 0;
  std::int32_t number_99 = 0;
  std::int32_t number_1071 = 0;
  friend bool operator==(const BlockElement&, const BlockElement&) = default;
};

struct BlockParameter {  // AcDbBlockParameter
  BlockElement element;
  bool flag_280 = false;
  bool flag_281 = false;
  friend bool operator==(const BlockParameter&, const BlockParameter&) = default;
};

// A parameter or action lists its connections by the thousand in a large block; most names are
// empty or repeat, so the name is a shared one.
struct BlockConnection {
  std::int32_t id = 0;
  SharedName name;
  friend bool operator==(const BlockConnection&, const BlockConnection&) = default;
};
static_assert(sizeof(BlockConnection) <= 16, "a connection costs about its few bits");
using BlockParameterConnection = BlockConnection;

struct Block1PtParameter {  // AcDbBlock1PtParameter
  BlockParameter parameter;
  Vector3 point;  // 1010
  std::vector<BlockConnection> connections_170;  // 91 / 301
  std::vector<BlockConnection> connections_171;  // 92 / 302
  std::int32_t number_93 = 0;
  friend bool operator==(const Block1PtParameter&, const Block1PtParameter&) = default;
};

struct Block2PtParameter {  // AcDbBlock2PtParameter
  BlockParameter parameter;
  Vector3 base_point;  // 1010
  Vector3 end_point;   // 1011
  std::vector<BlockConnection> connections_171;  // 92 / 301
  std::vector<BlockConnection> connections_172;  // 93 / 302
  std::vector<BlockConnection> connections_173;  // 94 / 303
  std::vector<BlockConnection> connections_174;  // 95 / 304
  std::array<std::int32_t, 4> numbers_91{};
  std::int16_t flags_177 = 0;
  friend bool operator==(const Block2PtParameter&, const Block2PtParameter&) = default;
};

struct BlockParamValueSetData {
  std::string name;
  std::int32_t flags = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double increment = 0.0;
  std::vector<double> values;
  friend bool operator==(const BlockParamValueSetData&, const BlockParamValueSetData&) = default;
};

struct BlockGrip {  // AcDbBlockGrip
  BlockElement element;
  std::int32_t number_91 = 0;
  std::int32_t number_92 = 0;
  Vector3 location;  // 1010
  bool flag_280 = false;
  std::int32_t number_93 = 0;
  friend bool operator==(const BlockGrip&, const BlockGrip&) = default;
};

struct BlockAction {  // AcDbBlockAction
  BlockElement element;
  Vector3 location;             // 1010
  std::vector<Handle> handles;  // 71 / 330
  std::vector<std::int32_t> ids;  // 70 / 91
  friend bool operator==(const BlockAction&, const BlockAction&) = default;
};

struct BlockActionWithBasePt {  // AcDbBlockActionWithBasePt
  BlockAction action;
  Vector3 base_point;  // 1011
  std::vector<BlockConnection> connections;  // 92.. / 301..
  bool flag_280 = false;
  Vector3 point_1012;
  friend bool operator==(const BlockActionWithBasePt&, const BlockActionWithBasePt&) = default;
};

struct BlockConstraintParameter {  // AcDbBlockConstraintParameter, AcDbBlockLinearConstraintParameter
  Block2PtParameter two_point;
  Handle dependency = kNoHandle;  // 330
  std::string name_305;
  std::string name_306;
  double value = 0.0;  // 140
  BlockParamValueSetData value_set;
  friend bool operator==(const BlockConstraintParameter&, const BlockConstraintParameter&) = default;
};

struct BlockActionDoubles {
  double value_140 = 0.0;
  double value_141 = 0.0;
  std::uint8_t flag_280 = 0;
  friend bool operator==(const BlockActionDoubles&, const BlockActionDoubles&) = default;
};

}  // namespace drevanto::objects
