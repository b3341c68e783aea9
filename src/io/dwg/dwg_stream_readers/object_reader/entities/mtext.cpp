/*
 * Decodes multiline text bodies in two layouts: the standalone entity, whose tail depends on the
 * version, and the embedded object, which has a header of its own and a full tail. Both hand the
 * background fill and the column block to the same two helpers. Skipped fields are still read,
 * because every later field depends on the stream positions they leave behind.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

void read_background(DwgMergedReader& r, DxfVersion dxf_version, MTextBody& out) {
  using namespace fields;
  out.background_flags = bl(r);
  // Bit 0x1 brings the fill fields in any version, bit 0x10 only from AC1032 on. With flags of
  // 0x10 and an older version nothing more is read, and the three fields keep their initial
  // values.
  if ((out.background_flags & 0x1) || ((out.background_flags & 0x10) && dxf_version >= DxfVersion::AC1032)) {
    out.background_scale = bd(r);
    out.background_color = cmc(r);
    out.background_transparency = bl(r);
  }
}

void read_column_block(DwgMergedReader& r, MTextBody& out) {
  using namespace fields;
  // The stored bit is the inverse of annotative, and an annotative text ends the block right here,
  // without column data.
  if (!b(r)) {
    out.annotative = true;
    return;
  }
  out.annotative = false;
  (void)bs(r);
  (void)b(r);
  (void)h(r);
  (void)bl(r);
  (void)bd3(r);
  (void)bd3(r);
  for (int i = 0; i < 4; ++i) (void)bd(r);
  out.column_type = static_cast<std::uint16_t>(bs(r));
  // Type 0 means no columns: the count, width, gutter and flags are absent from the stream, so
  // reading on would consume the fields that follow.
  if (out.column_type == 0) return;
  out.column_count = static_cast<std::int32_t>(array_count(r, bl(r)));
  out.column_width = bd(r);
  out.column_gutter = bd(r);
  out.column_auto_height = b(r);
  out.column_flow_reversed = b(r);
  // Heights are stored only for type 2 without automatic height; in other cases column_count is
  // kept and column_heights stays empty.
  if (out.column_count > 0 && out.column_type == 2 && !out.column_auto_height) {
    // Only read heights must fit: the count alone also serves the other column types.
    const std::int64_t heights = list_count(r, out.column_count, {.main = least::kBD});
    reserve_list(r, out.column_heights, heights);
    for (std::int64_t i = 0; i < heights && !r.any_error(); ++i) out.column_heights.push_back(bd(r));
  }
}

}  // namespace

MTextBody read_mtext(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  using namespace fields;
  MTextBody out;
  out.insertion_point = bd3(r);
  out.normal = bd3(r);
  out.x_axis_direction = bd3(r);
  out.rect_width = bd(r);
  if (version >= DwgVersion::AC21) out.rect_height = bd(r);
  out.text_height = bd(r);
  out.attachment = static_cast<std::uint16_t>(bs(r));
  out.drawing_direction = static_cast<std::uint16_t>(bs(r));
  out.extents_height = bd(r);
  out.extents_width = bd(r);
  out.text = t(r);
  out.style_handle = h(r);
  // Before AC15 the body ends with the style handle, so the spacing fields keep their initial
  // values.
  if (version < DwgVersion::AC15) return out;
  out.line_spacing_style = static_cast<std::uint16_t>(bs(r));
  out.line_spacing_factor = bd(r);
  out.spacing_flag = b(r);
  if (version >= DwgVersion::AC18) read_background(r, dxf_version, out);
  if (dxf_version >= DxfVersion::AC1032) read_column_block(r, out);
  return out;
}

MTextBody read_embedded_mtext(DwgMergedReader& r, DxfVersion dxf_version) {
  using namespace fields;
  MTextBody out;
  // The embedded object's own entity header, read and dropped.
  if (bb(r) == 0) (void)h(r);
  // Reactors are counted in the main stream but are handles, so the count is checked against the
  // handle stream.
  const std::int64_t reactors = list_count(r, bl(r), {.handle = least::kH});
  for (std::int64_t i = 0; i < reactors && !r.any_error(); ++i) (void)h(r);
  if (!b(r)) (void)h(r);
  (void)b(r);
  if (r.main().read_en_color().is_book_color) (void)h(r);
  (void)bd(r);
  (void)h(r);
  // Here and below, a two-bit code of 3 announces an explicit handle; other codes have none to
  // skip.
  if (bb(r) == 3) (void)h(r);
  if (bb(r) == 3) (void)h(r);
  (void)rc(r);
  if (bb(r) == 3) (void)h(r);
  for (int i = 0; i < 3; ++i) {
    if (b(r)) (void)h(r);
  }
  (void)bs(r);
  (void)rc(r);

  out.insertion_point = bd3(r);
  out.normal = bd3(r);
  out.x_axis_direction = bd3(r);
  out.rect_width = bd(r);
  out.rect_height = bd(r);
  out.text_height = bd(r);
  out.attachment = static_cast<std::uint16_t>(bs(r));
  out.drawing_direction = static_cast<std::uint16_t>(bs(r));
  // Width comes before height here, the reverse of read_mtext, so the two field lists cannot be
  // merged as they stand.
  out.extents_width = bd(r);
  out.extents_height = bd(r);
  out.text = t(r);
  out.style_handle = h(r);
  out.line_spacing_style = static_cast<std::uint16_t>(bs(r));
  out.line_spacing_factor = bd(r);
  out.spacing_flag = b(r);
  read_background(r, dxf_version, out);
  read_column_block(r, out);
  return out;
}

}  // namespace drevanto::io::dwg
