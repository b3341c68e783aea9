#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object.hpp"
#include "types/geometry.hpp"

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

struct BlockVisibilityState {
  std::string name;
  std::vector<Handle> entity_handles;  // 332
  std::vector<Handle> other_handles;   // 333

  friend bool operator==(const BlockVisibilityState&, const BlockVisibilityState&) = default;
};

// The visibility parameter of a dynamic block (BLOCKVISIBILITYPARAMETER).
struct BlockVisibilityParameter final : ObjectKind<BlockVisibilityParameter, ObjectType::BlockVisibilityParameter> {
  EvalExpressionValue value;
  std::string name;
  std::string description;
  Vector3 base_point;
  std::vector<Handle> entity_handles;  // 331
  std::vector<BlockVisibilityState> states;
};

}  // namespace drevanto::objects
