#pragma once
// The VIEWPORT, LEADER, MLINE and HATCH arms of the record decoder; the dimensions have their own
// file. Each takes the record positioned after its common entity data.
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

void decode_viewport_arm(EntityArmInput& in);
void decode_leader_arm(EntityArmInput& in);
void decode_mline_arm(EntityArmInput& in);

// Reads up to `count` handles from the handle stream, keeping the non-zero ones; stops at the
// first stream error, so a count larger than the record costs no more than the record's size.
std::vector<Handle> read_nonzero_handles(DwgMergedReader& stream, std::int64_t count);

}  // namespace drevanto::io::dwg
