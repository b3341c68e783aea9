#pragma once
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/field.hpp"

namespace drevanto::io::dwg {

// The FIELD body after the common object data; handle and owner are the caller's to fill.
objects::Field read_field_object(DwgMergedReader& reader, DwgVersion family);
// The FIELDLIST body after the common object data.
objects::FieldList read_field_list(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
