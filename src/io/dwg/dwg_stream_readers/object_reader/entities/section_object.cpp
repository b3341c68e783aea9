/*
 * Decodes section objects, coordination models and layout print configurations, field by field in
 * stream order. Both vertex lists of a section go through one helper that stops at the first
 * stream error. Errors stay in the reader, so a returned value may be only partly filled.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;


std::vector<Vector3> read_vertices(DwgMergedReader& r) {
  // The count is checked against the least size of a 3BD point before memory is reserved, so a
  // corrupt count is caught ahead of the allocation.
  const std::int64_t n = r.validate_item_count(bl(r), fields::least::kBD3);
  std::vector<Vector3> out;
  reserve_list(r, out, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) out.push_back(bd3(r));
  return out;
}

}  // namespace

entities::SectionObjectData read_section_object(DwgMergedReader& r) {
  entities::SectionObjectData out;
  out.section_state = bl(r);
  out.section_flags = bl(r);
  out.name = t(r);
  out.vertical_direction = bd3(r);
  out.top_height = bd(r);
  out.bottom_height = bd(r);
  out.indicator_transparency = bs(r);
  out.indicator_color = cmc(r);
  out.section_vertices = read_vertices(r);
  out.back_line_vertices = read_vertices(r);
  out.settings_handle = h(r);
  return out;
}

entities::CoordinationModelData read_coordination_model(DwgMergedReader& r) {
  entities::CoordinationModelData out;
  out.model_flags = bs(r);
  out.definition_handle = h(r);
  // No count is stored: the size of the array fixes how many BD are taken.
  for (double& v : out.transform) v = bd(r);
  out.unit_factor = bd(r);
  return out;
}

entities::LayoutPrintConfigData read_layout_print_config(DwgMergedReader& r) {
  entities::LayoutPrintConfigData out;
  out.config_word1 = bs(r);
  out.config_word2 = bs(r);
  return out;
}

}  // namespace drevanto::io::dwg
