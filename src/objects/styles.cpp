#include "objects/styles.hpp"

namespace drevanto::objects {

std::int16_t MLineStyle::flags_word() const {
  std::int16_t f = 0;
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
  for (std::size_t i = 1; i < t.row_styles.size(); ++i) {
    t.row_styles[i].text_height = 0.25;
    t.row_styles[i].alignment = 2;
  }
  return t;
}

void TableStyle::set_all_text_styles(const std::string& text_style_name, std::optional<Handle> handle) {
  for (auto& s : row_styles) {
    s.text_style_name = text_style_name;
    s.text_style_handle = handle;
  }
}

}  // namespace drevanto::objects
