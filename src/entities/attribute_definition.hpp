/*
 * Joins the entity interface to the text placement shared with attributes, and adds a prompt and a
 * default value. The width estimate reads that default value, not the tag.
 */
#pragma once
#include <optional>
#include <string>

#include "entities/attribute_text.hpp"
#include "entities/entity.hpp"
#include "entities/mtext.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct AttributeDefinition final : EntityKind<AttributeDefinition, EntityType::AttributeDefinition>, AttributeText {
  EntityCommon common;
  std::string prompt;
  std::string default_value;

  static AttributeDefinition make(std::string tag, std::string prompt, std::string default_value);

  // Estimated width of the displayed text.
  double estimated_width() const { return estimated_text_width(default_value, height, width_factor); }

  // Either source hides it, the entity's invisible flag or the attribute's hidden flag.
  bool is_invisible() const override { return common.invisible || flags.hidden; }
  std::string_view type_name() const override { return "ATTDEF"; }
};

}  // namespace drevanto::entities
