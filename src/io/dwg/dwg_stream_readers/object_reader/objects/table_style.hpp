/*
 * Declares how a TABLESTYLE body and its row cell styles are read from a merged reader. The family
 * passed along is the version group of the drawing, so a caller hands the same one to both
 * readers.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/cell_style.hpp"
#include "objects/styles.hpp"
#include "types/color.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"

namespace drevanto::io::dwg {

// The TABLESTYLE body after the common object data.
objects::TableStyle read_table_style(DwgMergedReader& reader, DwgVersion family);
objects::TableCellStyle read_row_cell_style(DwgMergedReader& reader, DwgVersion family);
// Writes into `row` in place and leaves `cell` untouched.
void row_style_from_cell_style(objects::TableCellStyle& row, const objects::NamedTableCellStyle& cell);

}  // namespace drevanto::io::dwg
