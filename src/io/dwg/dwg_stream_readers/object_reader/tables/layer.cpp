/*
 * Reads a layer record and turns its packed state into separate fields. Up to AC12 the switches
 * are single bits; later one 16-bit word holds them together with the line-weight index.
 */
#include <array>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

std::int16_t layer_line_weight_from_index(unsigned index) {
  static constexpr std::array<std::int16_t, 24> kWeights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  // Indices 0 to 23 have a width; 24 to 27, 31 and larger values fall through to the default, -3.
  if (index < kWeights.size()) return kWeights[index];
  if (index == 28 || index == 29) return -1;  // by layer
  if (index == 30) return -2;                 // by block
  return -3;                                  // default
}

LayerBody read_layer(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  using namespace fields;
  LayerBody out;
  out.name = t(r);
  out.xref_dependent = read_table_entry_flags(r, version).xref_dependent();
  if (version <= DwgVersion::AC12) {
    out.frozen = b(r);
    out.flag_2 = b(r);
    out.frozen_in_new_viewports = b(r);
    out.locked = b(r);
    out.plot = true;
    out.line_weight = 0;
  } else {
    const auto word = static_cast<std::uint16_t>(bs(r));
    out.frozen = word & 0x1;
    out.flag_2 = word & 0x2;
    out.frozen_in_new_viewports = word & 0x4;
    out.locked = word & 0x8;
    out.plot = word & 0x10;
    // Bits 5 to 9 hold the index. The word 0x3B0 has the plot bit set and gives index 29, thus -1;
    // 0x1F0 gives index 15, thus 80.
    out.line_weight = layer_line_weight_from_index((word >> 5) & 0x1F);
  }
  auto color = r.read_cm_color_with_names();
  out.color = color.color;
  out.color_name = std::move(color.color_name);
  out.book_name = std::move(color.book_name);
  out.xref_block_handle = h(r);
  if (version >= DwgVersion::AC15) out.plot_style_handle = h(r);
  if (version >= DwgVersion::AC21) out.material_handle = h(r);
  out.linetype_handle = h(r);
  // Tested against the exact release, unlike the other handles, which go by the version family.
  if (dxf_version >= DxfVersion::AC1027) out.extra_layer_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
