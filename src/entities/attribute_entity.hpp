/*
 * Pairs the shared attribute text placement with a value of its own; the width estimate scales
 * that value by the inherited height and width factor.
 */
#pragma once
#include <optional>
#include <string>

#include "entities/attribute_text.hpp"
#include "entities/entity.hpp"
#include "entities/mtext.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct AttributeEntity final : EntityKind<AttributeEntity, EntityType::AttributeEntity>, AttributeText {
  EntityCommon common;
  std::string value;

  static AttributeEntity make(std::string tag, std::string value);

  // Estimated width of the displayed text.
  double estimated_width() const { return estimated_text_width(value, height, width_factor); }

  // The attribute's hidden flag counts as much as the entity's invisible flag.
  bool is_invisible() const override { return common.invisible || flags.hidden; }
  std::string_view type_name() const override { return "ATTRIB"; }
};

}  // namespace drevanto::entities
