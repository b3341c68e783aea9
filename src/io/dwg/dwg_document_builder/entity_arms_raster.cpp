#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

bool decode_raster_mesh_entity_arm(EntityArmInput&) { return false; }

}  // namespace drevanto::io::dwg
