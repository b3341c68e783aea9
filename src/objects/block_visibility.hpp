#pragma once
#include <string>
#include <vector>

#include "objects/dynamic_block_parts.hpp"
#include "objects/object.hpp"

namespace drevanto::objects {

struct BlockVisibilityState {
  std::string name;                        // 303
  std::vector<Handle> entity_handles;      // 332
  std::vector<Handle> parameter_handles;   // 333

  friend bool operator==(const BlockVisibilityState&, const BlockVisibilityState&) = default;
};

// The visibility parameter of a dynamic block (BLOCKVISIBILITYPARAMETER).
struct BlockVisibilityParameter final : ObjectKind<BlockVisibilityParameter, ObjectType::BlockVisibilityParameter> {
  Block1PtParameter one_point;
  bool initialized = false;            // 281
  std::string visibility_name;         // 301
  std::string visibility_description;  // 302
  bool flag_91 = false;                // 91
  std::vector<Handle> entity_handles;  // 331
  std::vector<BlockVisibilityState> states;

  EvalExpressionValue& value() { return one_point.parameter.element.expr.value; }
  const EvalExpressionValue& value() const { return one_point.parameter.element.expr.value; }
};

}  // namespace drevanto::objects
