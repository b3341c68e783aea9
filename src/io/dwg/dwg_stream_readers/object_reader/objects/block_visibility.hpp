#pragma once
// The body of a BLOCKVISIBILITYPARAMETER record, read after the common object data.
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/block_visibility.hpp"

namespace drevanto::io::dwg {

// The one-point parameter part, the visibility name and description, the block's entities and
// the states with the entities each shows. Handle and owner are the caller's. Stream faults and
// rejected counts stay in the reader's error slots.
objects::BlockVisibilityParameter read_block_visibility_parameter(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
