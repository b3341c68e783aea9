#pragma once
#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/context_data.hpp"

namespace drevanto::io::dwg {

// The body of an object-context-data record of the annotation-scale, MTEXT, MTEXT-attribute,
// multileader, block reference, text, leader, feature control frame, hatch or dimension classes
// (upper-cased name),
// behind the common object data: version, default flag, the scale
// handle (first of the handle stream) and the kind's data. None for any other class; stream
// faults stay in the reader's error slot.
std::optional<objects::ObjectContextData> read_object_context_data(DwgMergedReader& r, std::string_view upper_name,
                                                                   DwgVersion version, DxfVersion dxf_version);

}  // namespace drevanto::io::dwg
