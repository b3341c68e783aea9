#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/heap_optional.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// A typed value of a cell content (also of fields and custom data); all zero or empty by default.
// The parts of a value that few values have: binary data, a point, a handle, a format string.
struct FieldValueExtras {
  std::int32_t data_size = 0;
  std::vector<std::uint8_t> data;
  Vector3 point;
  std::optional<Handle> handle;
  std::string format_string;

  friend bool operator==(const FieldValueExtras&, const FieldValueExtras&) = default;
};

struct FieldValue {
  std::uint32_t format_flags = 0;
  std::uint32_t raw_data_type = 0;
  std::uint32_t value_type = 0;
  std::uint32_t raw_unit_type = 0;
  std::uint32_t unit_type = 0;
  double number = 0.0;
  std::string text;
  std::string value_string;
  // Held on the heap, only when one of them is set: a table holds thousands of values.
  HeapOptional<FieldValueExtras> extras;

  // The rare parts, all empty when none was given.
  const FieldValueExtras& rare() const { return extras.value_or_empty(); }
  // The same to be changed; made on first use.
  FieldValueExtras& rare_mut() { return extras.value_or_emplace(); }
  // Whether every member is as a default value holds it (the number +0.0, not -0.0).
  bool is_default() const {
    return format_flags == 0 && raw_data_type == 0 && value_type == 0 && raw_unit_type == 0 && unit_type == 0 &&
           std::bit_cast<std::uint64_t>(number) == 0 && text.empty() && value_string.empty() && !extras;
  }
};

struct TableAttribute {
  std::string text;
  // The attribute definition.
  Handle handle = 0;
};

// What a content holds beyond whether it has a value: all empty for a content of no kind.
struct CellContentExtras {
  // The value text; written in pieces of at most 250 bytes.
  std::string text;
  std::optional<Handle> block_handle;
  std::optional<Handle> field_handle;
  std::vector<TableAttribute> attributes;
  FieldValue value;
};

// A cell may hold many contents of a few bits each: one without parts is these 16 bytes.
struct CellContent {
  // Set when the content holds a typed value (written as a CELL_VALUE block from release 2007).
  bool has_value = false;
  HeapOptional<CellContentExtras> extras;

  // The parts, all empty when none was given.
  const CellContentExtras& rare() const { return extras.value_or_empty(); }
  // The same to be changed; made on first use.
  CellContentExtras& rare_mut() { return extras.value_or_emplace(); }
};
static_assert(sizeof(CellContent) <= 16, "a content of no kind is a few bits of the record");

struct CellBorder {
  LineWeight line_weight;
  Color color;
  // The visibility group is written as its negation.
  bool hidden = false;
};

// Style overrides of a row, column or cell; `flags` has one bit per overridden property.
struct CellStyleOverride {
  std::int32_t flags = 0;
  std::uint16_t alignment = 0;
  Color fill_color;
  Color text_color;
  bool fill_disabled = false;
  std::string text_style;
  double text_height = 0.0;
  CellBorder top_border;
  CellBorder right_border;
  CellBorder bottom_border;
  CellBorder left_border;
};

struct TableCell {
  // Most cells have none: held on the heap, so that those do not pay its room.
  HeapOptional<CellStyleOverride> style_override;
  // The writer uses the first one.
  std::vector<CellContent> contents;
  // As the source gives it; no unit conversion.
  double rotation = 0.0;
  double block_scale = 1.0;
  std::int32_t edge_flags = 0;
  std::int32_t column_span = 1;
  std::int32_t row_span = 1;
  std::int32_t override_flags = 0;
  // 1 inside a merged range but not its top-left cell.
  std::int32_t merged = 0;
  std::uint8_t virtual_edge = 0;
  // 1 text, 2 block.
  std::uint8_t cell_type = 1;
  std::uint8_t autofit = 0;
  std::uint8_t flags = 0;
};
static_assert(sizeof(TableCell) <= 72, "an empty cell is a few bits of the record");

struct TableRow {
  // Held on the heap like a cell's: most rows have none.
  HeapOptional<CellStyleOverride> style_override;
  std::vector<TableCell> cells;
  double height = 0.25;

  static TableRow make(std::size_t column_count) {
    TableRow r;
    r.cells.resize(column_count);
    return r;
  }
};

struct TableColumn {
  HeapOptional<CellStyleOverride> style_override;
  std::string name;
  double width = 2.5;
};

// Inclusive cell indices.
struct CellRange {
  std::uint64_t top_row = 0;
  std::uint64_t left_column = 0;
  std::uint64_t bottom_row = 0;
  std::uint64_t right_column = 0;

  // Cells from `first` to `last` inclusive, 0 when `last` comes first; the whole 64-bit
  // range saturates instead of wrapping to 0.
  static constexpr std::uint64_t span(std::uint64_t first, std::uint64_t last) {
    if (last < first) return 0;
    const std::uint64_t gap = last - first;
    return gap == UINT64_MAX ? UINT64_MAX : gap + 1;
  }
  constexpr std::uint64_t column_count() const { return span(left_column, right_column); }
  constexpr std::uint64_t row_count() const { return span(top_row, bottom_row); }

  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// For the sets of ranges already taken: a table may store as many ranges as it has cells.
struct CellRangeHash {
  std::size_t operator()(const CellRange& r) const noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    for (const std::uint64_t v : {r.top_row, r.left_column, r.bottom_row, r.right_column})
      h = (h ^ v) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

// Table-level style overrides. Each list holds one value per set bit of its three-bit group of
// `flags` (title, header, data rows), in bit order.
struct TableStyleOverride {
  std::int32_t flags = 0;
  bool title_suppressed = false;
  bool header_suppressed = false;
  std::optional<std::uint16_t> flow_direction;
  std::optional<double> horizontal_cell_margin;
  std::optional<double> vertical_cell_margin;
  std::vector<Color> text_colors;
  std::vector<bool> fill_flags;
  std::vector<Color> background_colors;
  std::vector<std::int16_t> alignments;
  std::vector<std::string> text_style_names;
  std::vector<Handle> text_style_handles;
  std::vector<double> text_heights;
};

// Table-level border overrides: one value per set bit among bits 0 to 17 of `flags` (six borders
// for each of the title, header and data rows).
template <typename T>
struct TableBorderOverrides {
  std::uint32_t flags = 0;
  std::vector<T> values;
};

// ACAD_TABLE, and the data of a TABLECONTENT object.
struct Table final : EntityKind<Table, EntityType::Table> {
  EntityCommon common;
  // When empty the writer takes the name of the block record.
  std::string block_name;
  std::optional<Handle> style_handle;
  std::optional<Handle> block_record_handle;
  Vector3 insertion_point;
  Vector3 horizontal_direction{1.0, 0.0, 0.0};
  Vector3 normal = Vector3::unit_z();
  std::optional<TableStyleOverride> table_style_override;
  std::vector<TableRow> rows;
  std::vector<TableColumn> columns;
  std::string name;
  std::string description;
  std::vector<CellRange> merged_ranges;
  std::int32_t value_flags = 0;
  std::uint8_t data_version = 0;
  std::optional<TableBorderOverrides<Color>> border_color_overrides;
  std::optional<TableBorderOverrides<LineWeight>> border_line_weight_overrides;
  std::optional<TableBorderOverrides<bool>> border_visibility_overrides;
  // The words of 93 to 96 when the matching override part is absent.
  std::array<std::uint8_t, 4> legacy_override_words{};

  // Counts come from readers: callers bound them by the data they hold.
  static Table make(const Vector3& insertion_point, std::size_t row_count, std::size_t column_count);

  // Stored ranges clipped to the grid, then ranges implied by cell spans; no duplicates.
  std::vector<CellRange> canonical_merged_ranges() const;
  // Resets every cell's spans and marks, stores the ranges and marks their cells.
  void apply_merged_ranges(std::vector<CellRange> ranges);
  void normalize_merged_ranges() { apply_merged_ranges(canonical_merged_ranges()); }

  std::string_view type_name() const override { return "ACAD_TABLE"; }
};

}  // namespace drevanto::entities
