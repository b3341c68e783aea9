#pragma once
#include <string>
#include <vector>

#include "types/handle.hpp"

namespace drevanto::objects {

// A field definition kept beside the FIELD objects, keyed by `handle` in the document.
struct FieldDef {
  std::string evaluator_id;
  std::string field_code;
  std::vector<Handle> child_handles;
  Handle handle = kNoHandle;
  Handle second_handle = kNoHandle;
};

}  // namespace drevanto::objects
