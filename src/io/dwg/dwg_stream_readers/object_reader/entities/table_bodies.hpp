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

struct ContentFormat {
  std::uint32_t override_flags = 0;
  std::uint32_t property_flags = 0;
  std::uint32_t value_data_type = 0;
  std::uint32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double scale = 1.0;
  std::uint32_t alignment = 0;
  Color color = Color::by_block();
  std::optional<Handle> text_style;
  double text_height = 0.18;
};

struct TableBorder {
  std::uint32_t override_flags = 0;
  std::uint16_t border_type = 1;
  Color color = Color::by_block();
  LineWeight line_weight = LineWeight::by_layer();
  std::optional<Handle> line_type;
  bool invisible = false;
  double spacing = 0.0;
};

struct TableFormat {
  std::uint8_t style_type = 1;
  std::uint32_t property_override_flags = 0;
  std::uint32_t merge_flags = 0;
  Color background_color = Color::by_block();
  bool fill = false;
  std::uint32_t content_layout_flags = 0;
  ContentFormat content_format;
  std::uint16_t margin_override_flags = 0;
  std::array<double, 6> margins{0.06, 0.06, 0.06, 0.06, 0.0, 0.0};
  std::uint32_t border_edges = 0;
  // Edges 1, 2, 4 and 8: top, right, bottom, left.
  std::array<TableBorder, 4> borders{};
  // Edge words 16 and 32, in stream order.
  std::vector<std::pair<std::uint32_t, TableBorder>> extra_borders;
  // Set by the older layout's cell override block.
  bool from_cell_override = false;
};

struct TableCustomData {
  std::string key;
  FieldValue value;
};

struct CellContentGeometry {
  Vector3 first_point;
  Vector3 second_point;
  std::array<double, 4> extents{};
  std::uint32_t flags = 0;
};

struct TableAttributeData {
  Handle handle = 0;
  std::string text;
  std::uint32_t number = 0;
};

struct CellContentData {
  std::uint8_t kind = 0;  // 1 value, 2 field, 4 block
  FieldValue value;
  std::optional<Handle> field;
  std::optional<Handle> block;
  std::vector<TableAttributeData> attributes;
  std::optional<Handle> text_style;
  std::string value_format;
  double rotation = 0.0;
  double scale = 1.0;
  double text_height = 0.18;
  Color color = Color::by_block();
  std::uint32_t override_flags = 0;
  std::uint32_t property_flags = 0;
  std::uint32_t value_data_type = 0;
  std::uint32_t value_unit_type = 0;
  std::uint32_t alignment = 0;
  std::optional<CellContentGeometry> geometry;
};

struct TableCellData {
  // Linked table data.
  std::uint32_t flags = 0;
  std::string tooltip;
  std::uint32_t custom_data = 0;
  std::vector<TableCustomData> custom_data_items;
  bool has_linked_data = false;
  std::optional<Handle> data_link;
  std::uint32_t linked_row_count = 0;
  std::uint32_t linked_column_count = 0;
  std::uint32_t linked_extra = 0;
  std::vector<CellContentData> contents;
  std::optional<TableFormat> format;
  std::uint32_t style_id = 0;
  std::uint32_t geometry_flags = 0;
  double width = 0.0;
  double height = 0.0;
  std::optional<Handle> geometry_handle;
  std::uint32_t geometry_count = 0;
  std::vector<CellContentGeometry> geometries;
  std::optional<CellContentGeometry> geometry;
  // The older layout.
  std::uint8_t cell_type = 1;
  std::uint8_t cell_flags = 0;
  bool merged = false;
  bool autofit = false;
  std::uint32_t column_span = 1;
  std::uint32_t row_span = 1;
  double rotation = 0.0;
  std::optional<Handle> cell_handle;
  double block_scale = 1.0;
  std::uint16_t virtual_edge = 0;
  std::uint32_t value_word = 0;
};

struct TableColumnData {
  std::string name;
  std::uint32_t custom_data = 0;
  std::vector<TableCustomData> custom_data_items;
  std::optional<TableFormat> format;
  std::uint32_t style_id = 0;
  double width = 0.0;
};

struct TableRowData {
  std::vector<TableCellData> cells;
  std::uint32_t custom_data = 0;
  std::vector<TableCustomData> custom_data_items;
  std::optional<TableFormat> format;
  std::uint32_t style_id = 0;
  double height = 0.0;
};

struct TableContentData {
  std::string name;
  std::string description;
  std::vector<TableColumnData> columns;
  std::vector<TableRowData> rows;
  std::vector<Handle> owned_handles;
  std::optional<TableFormat> format;
  std::vector<CellRange> merged_ranges;
  Handle table_style = 0;
};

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
