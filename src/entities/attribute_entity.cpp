/*
 * Builds an attribute from a tag and a value, leaving the rest at defaults.
 */
#include "entities/attribute_entity.hpp"

namespace drevanto::entities {

AttributeEntity AttributeEntity::make(std::string tag, std::string value) {
  AttributeEntity a;
  a.tag = std::move(tag);

  a.value = std::move(value);
  return a;
}

}  // namespace drevanto::entities
