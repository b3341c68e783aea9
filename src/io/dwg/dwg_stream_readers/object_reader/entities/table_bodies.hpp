#pragma once
// The table data of ACAD_TABLE entities and TABLECONTENT objects as the records store it: typed
// values, table and content formats, cells, rows, columns and the older per-cell layout. The
// readers never fail; faults stay in the reader's error slot for the record decoder.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entities/table.hpp"
#include "objects/table_content.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"

namespace drevanto::io::dwg {

using entities::CellRange;
using entities::FieldValue;

using objects::CellContentData;
using objects::CellContentDataExtras;
using objects::CellContentGeometry;
using objects::ContentFormat;
using objects::TableAttributeData;
using objects::TableBorder;
using objects::TableCellData;
using objects::TableCellExtras;
using objects::TableColumnData;
using objects::TableContentData;
using objects::TableCustomData;
using objects::TableFormat;
using objects::TableRowData;

// The table override block of the older layout; each list holds the entries of the set bits of
// its three (title, header, data).
struct TableOverrides {
  std::uint32_t flags = 0;
  std::optional<bool> title_suppressed;
  std::optional<bool> header_suppressed;
  std::optional<std::int16_t> flow_direction;
  std::optional<double> horizontal_cell_margin;
  std::optional<double> vertical_cell_margin;
  std::vector<Color> row_colors;
  std::vector<bool> row_fill_none;
  std::vector<Color> row_fill_colors;
  std::vector<std::int16_t> row_alignments;
  std::vector<Handle> row_text_styles;
  std::vector<double> row_heights;
};

template <typename T>
struct BorderOverrides {
  std::uint32_t flags = 0;
  std::vector<T> values;  // one per set bit among bits 0 to 17
};

struct TableBreakData {
  Vector3 position;
  double height = 0.0;
  std::int32_t flags = 0;
};

struct TableBreakRange {
  Vector3 position;
  std::int32_t start_row = 0;
  std::int32_t end_row = 0;
};

struct TableEntityData {
  InsertBody insert;
  TableContentData content;
  std::uint8_t data_version = 0;
  std::optional<Handle> head_handle;
  std::int32_t head_value = 0;
  std::int32_t head_flag = 0;
  std::int16_t content_flags = 0;
  std::int32_t value_flags = 0;
  Vector3 horizontal_direction;
  std::int32_t break_options = 0;
  std::int32_t break_flow_direction = 0;
  double break_spacing = 0.0;
  std::vector<TableBreakData> break_heights;
  std::vector<TableBreakRange> break_row_ranges;
  std::optional<TableOverrides> table_overrides;
  std::optional<BorderOverrides<Color>> border_color_overrides;
  std::optional<BorderOverrides<LineWeight>> border_line_weight_overrides;
  std::optional<BorderOverrides<bool>> border_visibility_overrides;
};

// One typed value. `keep_general`: bit 512 of the data type takes part in choosing the encoding.
FieldValue read_field_value(DwgMergedReader& reader, DwgVersion family, bool keep_general);
std::string read_value_string(DwgMergedReader& reader, DwgVersion family);

ContentFormat read_content_format(DwgMergedReader& reader);
// Absent when the format's data flags are 0.
std::optional<TableFormat> read_table_format(DwgMergedReader& reader);

// The linked table data of TABLECONTENT and of R2010+ ACAD_TABLE records.
TableContentData read_table_content_data(DwgMergedReader& reader, DwgVersion family);

// The ACAD_TABLE body after the common entity data, both layouts.
TableEntityData read_table(DwgMergedReader& reader, DwgVersion family, DxfVersion release);

// A line-weight BS of the older layout: -1, -2, -3 by layer, block, default; else explicit.
LineWeight table_line_weight_from_bs(std::int16_t value);

}  // namespace drevanto::io::dwg
