#pragma once
// The bodies of the data objects read by class name (indexes, id buffers, break data, cell-style
// maps, table geometry and the bodiless ones), after the common object data.
#include <optional>
#include <string_view>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/data_object.hpp"

namespace drevanto::io::dwg {

// The body of a data object by its class DXF name (any letter case); none, with nothing read,
// for any other name. Never fails: stream faults stay in the reader's error slots.
std::optional<objects::DataObjectData> read_data_object_data(DwgMergedReader& reader, std::string_view class_name);

}  // namespace drevanto::io::dwg
