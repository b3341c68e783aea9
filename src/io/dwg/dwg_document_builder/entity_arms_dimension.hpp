#pragma once
// The dimension arms of the record decoder and the copy of the common dimension data that every
// dimension kind shares (the class-based arc-length and large radial dimensions use it too).
#include "entities/dimension.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

// Copies the common part of a DIMENSION record into the dimension's base: attachment point outside
// 1..9 becomes 5, the clone point gets z = 0, style and block names are looked up by handle.
void apply_common_dimension_data(entities::DimensionBase& base, const DimensionCommonBody& data,
                                 const TableNames* names);

// Codes 20 to 26 and the own codes of LARGE_RADIAL_DIMENSION (0xFFED) and ARC_DIMENSION (0xFFEE);
// false for any other code.
bool decode_dimension_entity_arm(EntityArmInput& in);

}  // namespace drevanto::io::dwg
