#pragma once
#include <string>
#include <vector>

#include "objects/dynamic_block_parts.hpp"
#include "objects/object.hpp"
#include "types/heap_optional.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// A parameter may hold thousands of states, each read from a few bits and most listing nothing:
// the name is a shared one and the two lists are on the heap only when either holds a handle.
struct BlockVisibilityState {
  struct Lists {
    std::vector<Handle> entity_handles;     // 332
    std::vector<Handle> parameter_handles;  // 333
    friend bool operator==(const Lists&, const Lists&) = default;
  };
  SharedName name;  // 303
  HeapOptional<Lists> lists;

  BlockVisibilityState() = default;
  BlockVisibilityState(SharedName state_name, std::vector<Handle> entities, std::vector<Handle> parameters)
      : name(std::move(state_name)) {
    set_lists(std::move(entities), std::move(parameters));
  }
  const std::vector<Handle>& entity_handles() const { return lists.value_or_empty().entity_handles; }
  const std::vector<Handle>& parameter_handles() const { return lists.value_or_empty().parameter_handles; }
  // Keeps the lists only when either holds a handle, so equal states compare equal.
  void set_lists(std::vector<Handle> entities, std::vector<Handle> parameters) {
    if (entities.empty() && parameters.empty()) lists.reset();
    else lists = Lists{std::move(entities), std::move(parameters)};
  }

  friend bool operator==(const BlockVisibilityState&, const BlockVisibilityState&) = default;
};
static_assert(sizeof(BlockVisibilityState) <= 16, "a state of no lists costs about its few bits");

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
