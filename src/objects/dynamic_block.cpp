#include "objects/dynamic_block.hpp"

#include <utility>

namespace drevanto::objects {

bool has_declared_shape(const DynamicBlockPayload& payload) {
  switch (payload.kind) {
#define X(number, kind, shape) \
  case DynamicBlockKind::kind: \
    return std::holds_alternative<shape>(payload.body);
#include "objects/dynamic_block_kinds.def"
#undef X
  }
  return false;
}

DynamicBlockData DynamicBlockData::make(std::string dxf_name, std::string class_name) {
  DynamicBlockData d;
  d.dxf_name = std::move(dxf_name);
  d.class_name = std::move(class_name);
  return d;
}

}  // namespace drevanto::objects
