#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "types/color.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"

namespace drevanto::objects {

// One edge format of a cell style; a border whose edge flags are 0 carries no format.
struct CellStyleBorder {
  std::uint32_t edge_flags = 0;
  std::uint32_t overrides = 0;
  std::int16_t border_type = 1;  // 2 double line, else 1
  Color color = Color::by_block();
  LineWeight line_weight = LineWeight::by_block();
  Handle linetype_handle = kNoHandle;
  bool visible = false;
  double double_line_spacing = 0.0;

  friend bool operator==(const CellStyleBorder&, const CellStyleBorder&) = default;
};

// A named cell style of the release-2010 table layout, shared by table styles and cell-style maps.
struct NamedTableCellStyle {
  std::uint32_t cell_style_type = 0;
  std::int16_t data_flags = 0;  // 0: the format fields below were not stored
  std::uint32_t property_overrides = 0;
  std::uint32_t merge_flags = 0;
  Color background_color = Color::by_block();
  std::uint32_t content_layout = 0;
  // The content format.
  std::uint32_t format_overrides = 0;
  std::uint32_t format_flags = 0;
  std::uint32_t value_data_type = 512;
  std::uint32_t value_unit_type = 0;
  std::string value_format;
  double rotation = 0.0;
  double block_scale = 1.0;
  std::uint32_t alignment = 5;
  Color content_color = Color::by_block();
  Handle text_style_handle = kNoHandle;
  double text_height = 0.18;
  std::int16_t margin_overrides = 0;
  std::array<double, 6> margins{};
  std::vector<CellStyleBorder> borders;  // at most 6
  std::uint32_t id = 0;
  std::uint32_t style_kind = 0;
  std::string name;

  friend bool operator==(const NamedTableCellStyle&, const NamedTableCellStyle&) = default;
};

}  // namespace drevanto::objects
