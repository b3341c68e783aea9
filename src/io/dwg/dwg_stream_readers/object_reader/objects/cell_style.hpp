#pragma once
// The release-2010 named cell style, shared by the table-style and cell-style-map readers.
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "objects/cell_style.hpp"

namespace drevanto::io::dwg {

// Fail-soft like every body reader: reads past the end give zeros and leave the first error in
// the reader's error slot; at most six borders are read whatever the stored count.
objects::NamedTableCellStyle read_named_cell_style(DwgMergedReader& reader);

}  // namespace drevanto::io::dwg
