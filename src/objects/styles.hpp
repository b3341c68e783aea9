#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "objects/cell_style.hpp"
#include "objects/object.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/line_weight.hpp"

namespace drevanto::objects {

struct MLineStyleElement {
  double offset = 0.0;                    // 49
  Color color = Color::by_layer();        // 62
  std::string line_type = "BYLAYER";      // 6
  Handle line_type_handle = kNoHandle;
};

struct MLineStyle final : ObjectKind<MLineStyle, ObjectType::MLineStyle> {
  std::string name;         // 2
  std::string description;  // 3
  std::vector<MLineStyleElement> elements;
  // Packed into group 70 as bits 1, 2, 16, 32, 64, 256, 512 and 1024.
  bool fill_on = false;
  bool show_miters = false;
  bool start_square_cap = false;
  bool start_inner_arcs = false;
  bool start_round_cap = false;
  bool end_square_cap = false;
  bool end_inner_arcs = false;
  bool end_round_cap = false;
  double start_angle = 1.5707963267948966;  // 51, radians
  double end_angle = 1.5707963267948966;    // 52, radians
  Color fill_color = Color::by_layer();     // 62

  std::int16_t flags_word() const;
  static MLineStyle make(std::string name);
  // "Standard" with the elements 0.5 and -0.5, both BYLAYER.
  static MLineStyle standard();
};

struct MLeaderStyle final : ObjectKind<MLeaderStyle, ObjectType::MLeaderStyle> {
  // The entry name lives in the style dictionary; a style read from a file has none of its own.
  std::string name;
  std::string description = "Standard";       // 3
  std::int16_t content_type = 2;              // 170
  std::int16_t draw_mleader_order = 0;        // 171
  std::int16_t draw_leader_order = 0;         // 172
  std::int32_t max_leader_points = 2;         // 90
  double first_segment_angle = 0.0;           // 40
  double second_segment_angle = 0.0;          // 41
  std::int16_t leader_line_type = 1;          // 173
  Color leader_line_color = Color::by_block();  // 91
  Handle leader_line_type_handle = kNoHandle;   // 340
  LineWeight leader_line_weight = LineWeight::by_block();  // 92
  bool landing_enabled = true;                // 290
  double landing_gap = 0.09;                  // 42
  bool dogleg_enabled = true;                 // 291
  double dogleg_length = 0.36;                // 43
  Handle arrowhead_handle = kNoHandle;        // 341
  double arrowhead_size = 0.18;               // 44
  std::string default_text;                   // 300
  // A text some DXF files carry under 304, of no known meaning: kept and written back.
  std::string group_304_text;                 // 304
  Handle text_style_handle = kNoHandle;       // 342
  std::int16_t text_left_attachment = 1;      // 174
  std::int16_t text_right_attachment = 1;     // 178
  std::int16_t text_angle_type = 1;           // 175
  std::int16_t text_alignment = 0;            // 176
  Color text_color = Color::by_block();       // 93
  double text_height = 0.18;                  // 45
  bool text_frame = false;                    // 292
  bool always_align_text_left = false;        // 297
  double align_space = 0.0;                   // 46
  Handle block_handle = kNoHandle;            // 343
  Color block_color = Color::by_block();      // 94
  Vector3 block_scale{1.0, 1.0, 1.0};         // 47, 49, 140
  bool block_scale_enabled = false;           // 293
  double block_rotation = 0.0;                // 141
  bool block_rotation_enabled = false;        // 294
  std::int16_t block_connection_type = 0;     // 177
  double overall_scale = 1.0;                 // 142
  bool property_overridden = false;           // 295
  bool annotative = false;                    // 296
  double break_gap = 0.125;                   // 143
  std::int16_t text_attachment_direction = 0;  // 271
  std::int16_t text_bottom_attachment = 9;     // 272
  std::int16_t text_top_attachment = 9;        // 273
  std::int16_t style_version = 2;              // 179, from release 2010
  bool text_extended = false;                  // 298, from release 2013

  // The one rule for the coded choices, whichever reader filled them: a value outside its set
  // becomes the set's default (content 2; attachments 1; line and angle types 1 unless 0 or 2;
  // alignment 0 unless 1 or 2; the orders, the block connection and the attachment direction 1
  // or else 0).
  void settle_choices();
};

struct TableCellBorder {
  LineWeight line_weight = LineWeight::by_block();  // 274-279
  Color color = Color::by_block();                  // 64-69
  bool visible = true;                              // 284-289
  // Release 2010 and later, from the cell style the row is derived from.
  double double_line_spacing = 0.0;
  std::uint32_t overrides = 0;
  std::int16_t border_type = 1;  // 2 double line, else 1
};

struct TableCellStyle {
  std::string name;                          // 300 (further cell styles)
  std::string text_style_name = "Standard";  // 7
  std::optional<Handle> text_style_handle;
  double text_height = 0.18;                 // 140
  std::int16_t alignment = 5;                // 170
  Color text_color = Color::by_block();      // 62
  Color fill_color = Color::index(7);        // 63
  bool fill_enabled = false;                 // 283
  std::int32_t data_type = 512;              // 90
  std::int32_t unit_type = 0;                // 91
  std::string format_string;                 // 1
  std::array<TableCellBorder, 6> borders{};
};

struct TableStyle final : ObjectKind<TableStyle, ObjectType::TableStyle> {
  std::string name;
  std::string description;              // 3
  std::int16_t flow_direction = 0;      // 70
  std::int16_t flags = 0;               // 71
  bool title_suppressed = false;        // 280
  bool header_suppressed = false;       // 281
  double horizontal_margin = 0.06;      // 40
  double vertical_margin = 0.06;        // 41
  // The named cell styles of release 2010 and later (id, style), in file order.
  std::vector<std::pair<std::uint32_t, NamedTableCellStyle>> cell_styles;
  // The data, title and header row styles: the order of the DWG record and of the DXF groups.
  std::array<TableCellStyle, 3> row_styles{};
  std::int16_t version = 0;             // 280 before the description
  bool annotative = false;
  // Release 2010 and later: the record's leading byte, its flag words as stored, its template
  // and the table's own cell style, from which the data row and the margins are derived.
  std::uint8_t leading_byte = 0;
  std::uint32_t raw_flags = 0;
  std::uint32_t flags_2 = 0;
  Handle template_handle = kNoHandle;
  std::optional<NamedTableCellStyle> table_cell_style;
  // The pairs of a DXF source, written back with the suppression flags brought up to date.
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> raw_pairs;

  static TableStyle make(std::string name);
  void set_all_text_styles(const std::string& text_style_name, std::optional<Handle> handle);
};

}  // namespace drevanto::objects
