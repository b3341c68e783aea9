#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

bool decode_extended_class_entity_arm(EntityArmInput&) { return false; }

bool decode_class_route_extended_arm(EntityArmInput&, ClassEntityRoute) { return false; }

}  // namespace drevanto::io::dwg
