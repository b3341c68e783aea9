/*
 * Holds the detail and section view styles as plain values and derives document-level settings
 * from a section style. Both styles contain the common head as a member, not as a base, so neither
 * converts to it. SectionViewSettings::from_style is the one step that computes anything: it
 * copies some of the section style's fields, gives the positional extras their meaning, and
 * unpacks three flag bits.
 */
#pragma once
// The model-documentation view styles: detail and section views share one head.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "types/color.hpp"
#include "types/handle.hpp"

namespace drevanto::objects {

struct ModelDocViewStyle {
  std::uint16_t mdoc_class_version = 0;
  std::string description;
  bool modified_for_recent = false;
  // A head filled without this and the flags below keeps an empty name and 0, and equality
  // compares those as well.
  std::string display_name;  // R2018+ only
  std::uint32_t view_style_flags = 0;  // R2018+ only
  friend bool operator==(const ModelDocViewStyle&, const ModelDocViewStyle&) = default;
};

struct DetailViewStyle {
  static constexpr std::string_view kDxfName = "ACDBDETAILVIEWSTYLE";
  ModelDocViewStyle head;
  std::uint16_t class_version = 0;
  std::uint32_t flags = 0;
  Handle identifier_text_style = 0;
  Color identifier_color;
  double identifier_height = 0.0;
  std::string identifier_exclude_characters;
  double identifier_offset = 0.0;
  std::uint8_t identifier_placement = 0;
  Handle arrow_symbol = 0;
  Color arrow_symbol_color;
  double arrow_symbol_size = 0.0;
  Handle boundary_linetype = 0;
  // A plain signed number, which leaves room for the negative DXF weights, such as -1 for by
  // layer.
  std::int32_t boundary_line_weight = 0;
  Color boundary_line_color;
  Handle view_label_text_style = 0;
  Color view_label_text_color;
  double view_label_text_height = 0.0;
  std::uint32_t view_label_attachment = 0;
  double view_label_offset = 0.0;
  std::uint32_t view_label_alignment = 0;
  std::string view_label_pattern;
  Handle connection_linetype = 0;
  std::int32_t connection_line_weight = 0;
  Color connection_line_color;
  Handle border_linetype = 0;
  std::int32_t border_line_weight = 0;
  Color border_line_color;
  std::uint8_t model_edge = 0;
  friend bool operator==(const DetailViewStyle&, const DetailViewStyle&) = default;
};

struct SectionViewStyle {
  static constexpr std::string_view kDxfName = "ACDBSECTIONVIEWSTYLE";
  ModelDocViewStyle head;
  std::uint16_t class_version = 0;
  // from_style reads bits 1, 3 and 5, counted from 0; the whole word is kept here.
  std::uint32_t flags = 0;
  Handle identifier_text_style = 0;
  Color identifier_color;
  double identifier_height = 0.0;
  Handle arrow_start_symbol = 0;
  Handle arrow_end_symbol = 0;
  Color arrow_symbol_color;
  double arrow_symbol_size = 0.0;
  std::string identifier_exclude_characters;
  double arrow_symbol_extension_length = 0.0;
  Handle plane_linetype = 0;
  std::int32_t plane_line_weight = 0;
  Color plane_line_color;
  Handle bend_linetype = 0;
  std::int32_t bend_line_weight = 0;
  Color bend_line_color;
  double bend_line_length = 0.0;
  double end_line_overshoot = 0.0;
  Handle view_label_text_style = 0;
  Color view_label_text_color;
  double view_label_text_height = 0.0;
  std::uint32_t view_label_attachment = 0;
  double view_label_offset = 0.0;
  std::uint32_t view_label_alignment = 0;
  std::string view_label_pattern;
  Color hatch_color;
  Color hatch_background_color;
  std::string hatch_pattern;
  double hatch_scale = 0.0;
  std::int32_t hatch_transparency = 0;
  bool first_flag = false;
  bool second_flag = false;
  // Carried as read; the DXF layout places them as identifier position and offset, arrow
  // position and end-line length.
  std::uint32_t first_extra_long = 0;
  double first_extra_real = 0.0;
  std::uint32_t second_extra_long = 0;
  double second_extra_real = 0.0;
  // The order of the angles counts in the comparison.
  std::vector<double> hatch_angles;
  friend bool operator==(const SectionViewStyle&, const SectionViewStyle&) = default;
};

// The document-level copy of the last section view style read from a DXF file.
struct SectionViewSettings {
  double arrow_symbol_size = 0.0;
  double arrow_symbol_extension_length = 0.0;
  double identifier_height = 0.0;
  double identifier_offset = 0.0;
  double end_line_length = 0.0;
  double end_line_overshoot = 0.0;
  Handle arrow_start_symbol = 0;
  Handle arrow_end_symbol = 0;
  std::int32_t identifier_position = 0;
  std::int32_t arrow_position = 0;
  // Named by bit position from 0: the masks are 2, 8 and 32.
  bool flag_bit1 = false;
  bool flag_bit3 = false;
  bool flag_bit5 = false;
  // A byte rather than a bool because of the third state. from_style sets 0 or 1, so a 2 means the
  // settings were not made from a style.
  std::uint8_t no_arrow_symbols = 2;  // 1 both arrow symbols 0, 0 otherwise, 2 not set yet

  // Builds a snapshot: later changes to the style don't reach it, so it has to be made again after
  // them. The head, colors, line types, view label and hatch are not taken over.
  static SectionViewSettings from_style(const SectionViewStyle& v) {
    SectionViewSettings s;
    s.arrow_symbol_size = v.arrow_symbol_size;
    s.arrow_symbol_extension_length = v.arrow_symbol_extension_length;
    s.identifier_height = v.identifier_height;
    // The two positional reals get their names here: the first is the identifier offset, the
    // second the end-line length.
    s.identifier_offset = v.first_extra_real;
    s.end_line_length = v.second_extra_real;
    s.end_line_overshoot = v.end_line_overshoot;
    s.arrow_start_symbol = v.arrow_start_symbol;
    s.arrow_end_symbol = v.arrow_end_symbol;
    // The bits are kept, so a stored 0xFFFFFFFF becomes -1.
    s.identifier_position = static_cast<std::int32_t>(v.first_extra_long);
    s.arrow_position = static_cast<std::int32_t>(v.second_extra_long);
    // Flags of 10 (2 + 8) set bits 1 and 3 and leave bit 5 clear.
    s.flag_bit1 = ((v.flags >> 1) & 1u) != 0;
    s.flag_bit3 = ((v.flags >> 3) & 1u) != 0;
    s.flag_bit5 = ((v.flags >> 5) & 1u) != 0;
    // One symbol with a handle is enough to give 0.
    s.no_arrow_symbols = v.arrow_start_symbol == 0 && v.arrow_end_symbol == 0 ? 1 : 0;
    return s;
  }
  friend bool operator==(const SectionViewSettings&, const SectionViewSettings&) = default;
};

}  // namespace drevanto::objects
