/*
 * Builds default line and table styles, packs multiline flags into one word and brings coded
 * multileader choices into their allowed sets. The range tests cast to unsigned first, so one
 * comparison rejects negatives as well as values that are too large.
 */
#include "objects/styles.hpp"

#include "entities/multileader.hpp"

namespace drevanto::objects {

std::int16_t MLineStyle::flags_word() const {
  std::int16_t f = 0;
  // Each set boolean adds its own bit, so fill with both round caps gives 1 + 64 + 1024 = 1089.
  if (fill_on) f |= 1;
  if (show_miters) f |= 2;
  if (start_square_cap) f |= 16;
  if (start_inner_arcs) f |= 32;
  if (start_round_cap) f |= 64;
  if (end_square_cap) f |= 256;
  if (end_inner_arcs) f |= 512;
  if (end_round_cap) f |= 1024;
  return f;
}

MLineStyle MLineStyle::make(std::string name) {
  MLineStyle s;
  s.name = std::move(name);
  return s;
}

MLineStyle MLineStyle::standard() {
  MLineStyle s = make("Standard");
  MLineStyleElement upper;
  upper.offset = 0.5;
  MLineStyleElement lower;
  lower.offset = -0.5;
  s.elements = {upper, lower};
  return s;
}

TableStyle TableStyle::make(std::string name) {
  TableStyle t;
  t.name = std::move(name);
  // Starts at 1 to leave the data row at its defaults of 0.18 and 5; title and header get the
  // larger text and alignment 2.
  for (std::size_t i = 1; i < t.row_styles.size(); ++i) {
    t.row_styles[i].text_height = 0.25;
    t.row_styles[i].alignment = 2;
  }
  return t;
}

void TableStyle::set_all_text_styles(const std::string& text_style_name, std::optional<Handle> handle) {
  for (auto& s : row_styles) {
    s.text_style_name = text_style_name;
    // An empty handle is written too, clearing the old one, so no row keeps a handle that belonged
    // to the previous name.
    s.text_style_handle = handle;
  }
}

namespace {
// A style's attachments default to 1, a multileader's to 2; the other choices share the
// multileader's rules.
std::int16_t attachment_or_one(std::int16_t v) { return static_cast<std::uint16_t>(v) < 11 ? v : std::int16_t{1}; }
std::int16_t zero_or_two_else_one(std::int16_t v) { return entities::normalize_mleader_zero_or_two_else_one(v); }
std::int16_t one_as_flag(std::int16_t v) { return entities::normalize_mleader_one_else_zero(v); }
}  // namespace

void MLeaderStyle::settle_choices() {
  // A stored -1 casts to 65535, fails the test and becomes 2, while 0 to 3 pass unchanged.
  content_type = static_cast<std::uint16_t>(content_type) < 4 ? content_type : std::int16_t{2};
  draw_mleader_order = one_as_flag(draw_mleader_order);
  draw_leader_order = one_as_flag(draw_leader_order);
  leader_line_type = zero_or_two_else_one(leader_line_type);
  text_left_attachment = attachment_or_one(text_left_attachment);
  text_right_attachment = attachment_or_one(text_right_attachment);
  text_angle_type = zero_or_two_else_one(text_angle_type);
  text_alignment = entities::normalize_mleader_text_alignment(text_alignment);
  block_connection_type = one_as_flag(block_connection_type);
  text_attachment_direction = one_as_flag(text_attachment_direction);
  text_bottom_attachment = attachment_or_one(text_bottom_attachment);
  text_top_attachment = attachment_or_one(text_top_attachment);
}

}  // namespace drevanto::objects
