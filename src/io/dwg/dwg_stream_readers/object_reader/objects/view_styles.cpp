// Detail and section view styles: the shared model-documentation head, then the style's part.
#include <cstdint>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {
namespace {

namespace f = fields;

// Reads the part that detail and section styles share. It must run first, because the style's own
// class version follows directly after it.
objects::ModelDocViewStyle read_head(DwgMergedReader& r, DxfVersion release) {
  objects::ModelDocViewStyle h;
  h.mdoc_class_version = static_cast<std::uint16_t>(f::bs(r));
  h.description = f::t(r);
  h.modified_for_recent = f::b(r);
  // The display name and flags are stored only from AC1032 on. Reading them for an older release
  // would consume the start of the style's own part; there they keep their initial values.
  if (release >= DxfVersion::AC1032) {
    h.display_name = f::t(r);
    h.view_style_flags = static_cast<std::uint32_t>(f::bl(r));
  }
  return h;
}

}  // namespace

// Reads the head and then the detail fields in stored order: identifier, arrow, boundary, view
// label, connection and border lines, model edge. The encodings differ between similar fields, so
// none can be regrouped.
objects::DetailViewStyle read_detail_view_style(DwgMergedReader& r, DxfVersion release) {
  objects::DetailViewStyle s;
  s.head = read_head(r, release);
  s.class_version = static_cast<std::uint16_t>(f::bs(r));
  s.flags = f::ubl(r);
  s.identifier_text_style = f::h(r);
  s.identifier_color = f::cmc(r);
  s.identifier_height = f::bd(r);
  s.identifier_exclude_characters = f::t(r);
  s.identifier_offset = f::bd(r);
  // The placement is a single RC, whereas the label attachment and alignment further down are
  // unsigned BL.
  s.identifier_placement = f::rc(r);
  s.arrow_symbol = f::h(r);
  s.arrow_symbol_color = f::cmc(r);
  s.arrow_symbol_size = f::bd(r);
  s.boundary_linetype = f::h(r);
  s.boundary_line_weight = f::bl(r);
  s.boundary_line_color = f::cmc(r);
  s.view_label_text_style = f::h(r);
  s.view_label_text_color = f::cmc(r);
  s.view_label_text_height = f::bd(r);
  s.view_label_attachment = f::ubl(r);
  s.view_label_offset = f::bd(r);
  s.view_label_alignment = f::ubl(r);
  s.view_label_pattern = f::t(r);
  s.connection_linetype = f::h(r);
  s.connection_line_weight = f::bl(r);
  s.connection_line_color = f::cmc(r);
  s.border_linetype = f::h(r);
  s.border_line_weight = f::bl(r);
  s.border_line_color = f::cmc(r);
  s.model_edge = f::rc(r);
  return s;
}

// Reads everything up to, but not including, the hatch angles. It leaves the reader on their
// count, where `read_section_view_style` goes on.
objects::SectionViewStyle read_section_view_style_head(DwgMergedReader& r, DxfVersion release) {
  objects::SectionViewStyle s;
  s.head = read_head(r, release);
  s.class_version = static_cast<std::uint16_t>(f::bs(r));
  s.flags = f::ubl(r);
  s.identifier_text_style = f::h(r);
  s.identifier_color = f::cmc(r);
  s.identifier_height = f::bd(r);
  // Start and end have their own symbol handles, but one colour and one size serve both.
  s.arrow_start_symbol = f::h(r);
  s.arrow_end_symbol = f::h(r);
  s.arrow_symbol_color = f::cmc(r);
  s.arrow_symbol_size = f::bd(r);
  // The excluded characters come after the arrow size here, while the detail style stores them
  // before its arrow fields.
  s.identifier_exclude_characters = f::t(r);
  s.arrow_symbol_extension_length = f::bd(r);
  s.plane_linetype = f::h(r);
  s.plane_line_weight = f::bl(r);
  s.plane_line_color = f::cmc(r);
  s.bend_linetype = f::h(r);
  s.bend_line_weight = f::bl(r);
  s.bend_line_color = f::cmc(r);
  s.bend_line_length = f::bd(r);
  s.end_line_overshoot = f::bd(r);
  s.view_label_text_style = f::h(r);
  s.view_label_text_color = f::cmc(r);
  s.view_label_text_height = f::bd(r);
  s.view_label_attachment = f::ubl(r);
  s.view_label_offset = f::bd(r);
  s.view_label_alignment = f::ubl(r);
  s.view_label_pattern = f::t(r);
  s.hatch_color = f::cmc(r);
  s.hatch_background_color = f::cmc(r);
  s.hatch_pattern = f::t(r);
  s.hatch_scale = f::bd(r);
  s.hatch_transparency = f::bl(r);
  s.first_flag = f::b(r);
  s.second_flag = f::b(r);
  // Two pairs of a long and a real close the fixed part; they alternate in the stream, so the
  // longs cannot be read together.
  s.first_extra_long = f::ubl(r);
  s.first_extra_real = f::bd(r);
  s.second_extra_long = f::ubl(r);
  s.second_extra_real = f::bd(r);
  return s;
}

objects::SectionViewStyle read_section_view_style(DwgMergedReader& r, DxfVersion release) {
  objects::SectionViewStyle s = read_section_view_style_head(r, release);
  // The count is checked against the least size of a BD before it sizes the list. A count of 3
  // then gives three angles, and 0 leaves the list empty.
  const std::int64_t n = f::list_count(r, f::bl(r), {.main = f::least::kBD});
  reserve_list(r, s.hatch_angles, n);
  for (std::int64_t i = 0; i < n; ++i) s.hatch_angles.push_back(f::bd(r));
  return s;
}

}  // namespace drevanto::io::dwg
