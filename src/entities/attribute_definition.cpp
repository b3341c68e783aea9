/*
 * Builds an attribute definition from its three strings, which are moved in; placement, style and
 * flags keep their defaults.
 */
#include "entities/attribute_definition.hpp"

namespace drevanto::entities {

AttributeDefinition AttributeDefinition::make(std::string tag, std::string prompt, std::string default_value) {
  AttributeDefinition a;
  a.tag = std::move(tag);
  a.prompt = std::move(prompt);
  a.default_value = std::move(default_value);
  return a;
}

}  // namespace drevanto::entities
