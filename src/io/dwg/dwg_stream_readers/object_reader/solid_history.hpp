#pragma once
// The bodies of the solid-history records (ACSH_HISTORY_CLASS and the fifteen ACSH_*_CLASS node
// classes), read by class name after the common object data. No layout depends on the release.
#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/dynamic_block.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// The body for one of the sixteen upper-cased class names; none, with nothing read, for any other.
// Never fails by itself: stream faults and rejected counts stay in the reader's error slots.
std::optional<objects::DynamicBlockPayload> read_solid_history_data(DwgMergedReader& reader,
                                                                    std::string_view class_name, DwgVersion family,
                                                                    DxfVersion release);

// One curve slot of a node: absent (type value 0), a modeler payload (15, 16) or an entity's bits.
std::optional<entities::EmbeddedEntity> read_history_entity(DwgMergedReader& reader, DwgVersion family,
                                                            DxfVersion release);

}  // namespace drevanto::io::dwg
