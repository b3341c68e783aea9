#pragma once
// The linked table data of TABLECONTENT objects (and of release-2010 ACAD_TABLE records) as the
// records store it: typed values, table and content formats, cells, rows and columns.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entities/table.hpp"
#include "objects/data_object.hpp"  // CellContentGeometry, shared with TABLEGEOMETRY
#include "objects/object.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/heap_optional.hpp"
#include "types/shared_name.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"

namespace drevanto::objects {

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
  std::string text_style_name;  // when no handle names the style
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

// Whether two formats hold the same values, numbers bit for bit (so -0.0 and 0.0 differ, as in
// the text written from them).
bool same_table_format(const TableFormat& a, const TableFormat& b);

struct TableCustomData {
  std::string key;
  FieldValue value;
};

struct TableAttributeData {
  Handle handle = 0;
  std::string text;
  std::uint32_t number = 0;
};

// What a content holds beyond its kind: a content of no kind and no format leaves all of it empty.
struct CellContentDataExtras {
  FieldValue value;
  std::optional<Handle> field;
  std::optional<Handle> block;
  std::vector<TableAttributeData> attributes;
  std::optional<Handle> text_style;
  SharedName text_style_name;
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

// A cell may store many contents of a few bits each: one without parts is these 16 bytes.
struct CellContentData {
  std::uint8_t kind = 0;  // 1 value, 2 field, 4 block
  HeapOptional<CellContentDataExtras> extras;

  // The parts, all empty when none was given.
  const CellContentDataExtras& rare() const { return extras.value_or_empty(); }
  // The same to be changed; made on first use.
  CellContentDataExtras& rare_mut() { return extras.value_or_emplace(); }
};
static_assert(sizeof(CellContentData) <= 16, "a content of no kind is a few bits of the record");

// The parts of a cell that most cells leave empty: linked data, custom data, the format, the
// geometry, and the older layout's rarer fields.
struct TableCellExtras {
  std::vector<TableCustomData> custom_data_items;
  bool has_linked_data = false;
  std::optional<Handle> data_link;
  std::uint32_t linked_row_count = 0;
  std::uint32_t linked_column_count = 0;
  std::uint32_t linked_extra = 0;
  // None when the cell has no format. Read-only once made: the cells of a table that have the
  // same format hold one copy of it (most share a few), so a change takes a new one.
  std::shared_ptr<const TableFormat> format;
  std::uint32_t geometry_flags = 0;
  double width = 0.0;
  double height = 0.0;
  std::optional<Handle> geometry_handle;
  std::uint32_t geometry_count = 0;
  std::vector<CellContentGeometry> geometries;
  std::optional<CellContentGeometry> geometry;
  // The older layout.
  double rotation = 0.0;
  std::optional<Handle> cell_handle;
  double block_scale = 1.0;
  std::uint16_t virtual_edge = 0;
  std::uint32_t value_word = 0;
};

// A table holds a cell for every row and column, most of them empty: an empty cell is these
// 64 bytes and nothing on the heap.
struct TableCellData {
  // Linked table data.
  std::uint32_t flags = 0;
  std::uint32_t custom_data = 0;
  std::uint32_t style_id = 0;
  // The older layout.
  std::uint8_t cell_type = 1;
  std::uint8_t cell_flags = 0;
  bool merged = false;
  bool autofit = false;
  std::uint32_t column_span = 1;
  std::uint32_t row_span = 1;
  SharedName tooltip;
  std::vector<CellContentData> contents;
  HeapOptional<TableCellExtras> extras;

  // The rare parts, all empty when none was given.
  const TableCellExtras& rare() const { return extras.value_or_empty(); }
  // The same to be changed; made on first use.
  TableCellExtras& rare_mut() { return extras.value_or_emplace(); }
};
static_assert(sizeof(TableCellData) <= 64, "an empty cell is a few bits of the record");

struct TableColumnData {
  SharedName name;
  std::uint32_t custom_data = 0;
  std::uint32_t style_id = 0;
  std::vector<TableCustomData> custom_data_items;
  HeapOptional<TableFormat> format;
  double width = 0.0;
};
static_assert(sizeof(TableColumnData) <= 56, "an empty column is a few bits of the record");

struct TableRowData {
  std::vector<TableCellData> cells;
  std::uint32_t custom_data = 0;
  std::uint32_t style_id = 0;
  std::vector<TableCustomData> custom_data_items;
  HeapOptional<TableFormat> format;
  double height = 0.0;
};
static_assert(sizeof(TableRowData) <= 72, "an empty row is a few bits of the record");

struct TableContentData {
  std::string name;
  std::string description;
  std::vector<TableColumnData> columns;
  std::vector<TableRowData> rows;
  std::vector<Handle> owned_handles;
  std::optional<TableFormat> format;
  std::vector<CellRange> merged_ranges;
  Handle table_style = 0;

  // The stored ranges cut to the grid, without single cells, inverted ranges and duplicates.
  std::vector<CellRange> canonical_merged_ranges() const;
};

// TABLECONTENT: the table data apart from any table entity.
struct TableContent final : ObjectKind<TableContent, ObjectType::TableContent> {
  TableContentData data;
};

}  // namespace drevanto::objects
