/*
 * Holds the opening record of a block; one made from a name leaves description, path and base
 * point at their defaults.
 */
#pragma once
#include <string>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// Opens a block definition.
struct Block final : EntityKind<Block, EntityType::Block> {
  EntityCommon common;
  std::string name;
  std::string description;
  std::string xref_path;
  Vector3 base_point;

  static Block make(std::string name) {
    Block b;
    b.name = std::move(name);
    return b;
  }

  std::string_view type_name() const override { return "BLOCK"; }
};

}  // namespace drevanto::entities
