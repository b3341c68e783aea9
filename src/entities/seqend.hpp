#pragma once
#include "entities/entity.hpp"

namespace drevanto::entities {

// Closes a list of sub-entities.
struct Seqend final : EntityKind<Seqend, EntityType::Seqend> {
  EntityCommon common;

  std::string_view type_name() const override { return "SEQEND"; }
};

}  // namespace drevanto::entities
