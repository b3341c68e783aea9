#pragma once
#include "entities/entity.hpp"

namespace drevanto::entities {

// Closes a block definition (ENDBLK).
struct BlockEnd final : EntityKind<BlockEnd, EntityType::BlockEnd> {
  EntityCommon common;

  std::string_view type_name() const override { return "ENDBLK"; }
};

}  // namespace drevanto::entities
