#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "objects/styles.hpp"
#include "types/color.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"

namespace drevanto::io::dwg {

// One border of a release-2010 cell style.
struct CellStyleBorder {
  std::uint32_t edge_flags = 0;
  std::uint32_t overrides = 0;
  std::uint16_t border_type = 1;
  Color color = Color::by_block();
  LineWeight line_weight = LineWeight::by_block();
  Handle linetype_handle = 0;
  bool visible = false;
  double double_line_spacing = 0.0;
};

// A release-2010 cell style: the table's own or a named one.
struct NamedTableCellStyle {
  std::uint32_t cell_style_type = 0;
  std::uint16_t data_flags = 0;
  std::uint32_t property_overrides = 0;
  std::uint32_t merge_flags = 0;
  Color background_color = Color::by_block();
  std::uint32_t content_layout = 0;
  std::uint32_t format_overrides = 0;
  std::uint32_t format_flags = 0;
  std::uint32_t value_data_type = 512;
  std::uint32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::uint32_t alignment = 5;
  Color content_color = Color::by_block();
  Handle text_style_handle = 0;
  double text_height = 0.18;
  std::uint16_t margin_overrides = 0;
  std::array<double, 6> margins{};
  std::vector<CellStyleBorder> borders;
  std::uint32_t id = 0;
  std::uint32_t style_kind = 0;
  std::string name;
};

// The TABLESTYLE body after the common object data.
objects::TableStyle read_table_style(DwgMergedReader& reader, DwgVersion family);
objects::TableCellStyle read_row_cell_style(DwgMergedReader& reader, DwgVersion family);
NamedTableCellStyle read_cell_style(DwgMergedReader& reader);
void row_style_from_cell_style(objects::TableCellStyle& row, const NamedTableCellStyle& cell);

}  // namespace drevanto::io::dwg
