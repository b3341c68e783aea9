/*
 * Reads a cell style as one forward pass over the merged reader, with nested borders read in the
 * middle. Zero flag words cut out whole groups of fields, so each flag must be tested before the
 * reads behind it. The identifying fields come last and depend on everything before them having
 * been read in full.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/cell_style.hpp"

#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

constexpr std::int64_t kMaxBorders = 6;

LineWeight line_weight_of(std::int32_t stored) {
  // Only the low 16 bits count: a stored -1 becomes 0xFFFF, by layer, while 25 stays the plain
  // value 25.
  switch (static_cast<std::uint16_t>(stored & 0xFFFF)) {
    case 0xFFFF: return LineWeight::by_layer();
    case 0xFFFE: return LineWeight::by_block();
    case 0xFFFD: return LineWeight::default_weight();
    default: return LineWeight::value(static_cast<std::int16_t>(stored & 0xFFFF));
  }
}

objects::CellStyleBorder read_border(DwgMergedReader& r) {
  objects::CellStyleBorder b;
  b.edge_flags = static_cast<std::uint32_t>(bl(r));
  // A zero flag word is the whole border; reading on would take bits of the next border.
  if (b.edge_flags == 0) return b;
  b.overrides = static_cast<std::uint32_t>(bl(r));
  // Any stored value but 2 becomes 1.
  b.border_type = bl(r) == 2 ? 2 : 1;
  b.color = r.read_cm_true_color();
  b.line_weight = line_weight_of(bl(r));
  b.linetype_handle = h(r);
  // The stored sense is inverted: 0 means visible.
  b.visible = bl(r) == 0;
  b.double_line_spacing = bd(r);
  return b;
}

}  // namespace

objects::NamedTableCellStyle read_named_cell_style(DwgMergedReader& r) {
  objects::NamedTableCellStyle c;
  c.cell_style_type = static_cast<std::uint32_t>(bl(r));
  c.data_flags = bs(r);
  // With zero flags the record goes straight on to the id.
  if (c.data_flags != 0) {
    c.property_overrides = static_cast<std::uint32_t>(bl(r));
    c.merge_flags = static_cast<std::uint32_t>(bl(r));
    c.background_color = r.read_cm_true_color();
    c.content_layout = static_cast<std::uint32_t>(bl(r));
    c.format_overrides = static_cast<std::uint32_t>(bl(r));
    c.format_flags = static_cast<std::uint32_t>(bl(r));
    c.value_data_type = static_cast<std::uint32_t>(bl(r));
    c.value_unit_type = static_cast<std::uint32_t>(bl(r));
    c.value_format = t(r);
    c.rotation = bd(r);
    c.block_scale = bd(r);
    c.alignment = static_cast<std::uint32_t>(bl(r));
    c.content_color = r.read_cm_true_color();
    c.text_style_handle = h(r);
    c.text_height = bd(r);
    c.margin_overrides = bs(r);
    // The margins are present only when their override word is nonzero.
    if (c.margin_overrides != 0)
      for (double& m : c.margins) m = bd(r);
    const std::int64_t count = r.read_array_count();
    // A style has one border per edge; past six the later fields cannot be placed.
    if (count > kMaxBorders) {
      // The error is recorded before returning, with id, kind and name left at their defaults.
      r.main().record_error("cell style holds " + std::to_string(count) + " borders, at most " +
                            std::to_string(kMaxBorders));
      return c;
    }
    // Stops at the first stream fault, so a cut record does not gain borders made of zeros.
    for (std::int64_t i = 0; i < count && !r.any_error(); ++i) c.borders.push_back(read_border(r));
  }
  c.id = static_cast<std::uint32_t>(bl(r));
  c.style_kind = static_cast<std::uint32_t>(bl(r));
  c.name = t(r);
  return c;
}

}  // namespace drevanto::io::dwg
