#pragma once
// The VIEWPORT, LEADER, MLINE and HATCH arms of the record decoder; the dimensions have their own
// file. Each takes the record positioned after its common entity data.
#include "entities/hatch.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

void decode_viewport_arm(EntityArmInput& in);
void decode_leader_arm(EntityArmInput& in);
void decode_mline_arm(EntityArmInput& in);
// HATCH (code 78); MPOLYGON records take the same arm with `is_mpolygon`.
void decode_hatch_arm(EntityArmInput& in, bool is_mpolygon);
// The hatch of a HATCH or MPOLYGON record positioned after its common entity data: the body, then
// the loops' source handles.
entities::Hatch hatch_from_record(DwgMergedReader& r, DwgVersion version, bool is_mpolygon);

// Reads up to `count` handles from the handle stream, keeping the non-zero ones; stops at the
// first stream error, so a count larger than the record costs no more than the record's size.
std::vector<Handle> read_nonzero_handles(DwgMergedReader& stream, std::int64_t count);

}  // namespace drevanto::io::dwg
