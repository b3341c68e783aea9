/*
 * Reads text data in two layouts chosen by version. Up to AC12 every field is stored; later
 * records start with a flag byte that tells which fields are missing, and most of those keep the
 * struct's defaults. read_text adds the style handle after the shared data.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

TextEntityData read_text_entity_data(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  TextEntityData out;
  if (version <= DwgVersion::AC12) {
    const double elevation = bd(r);
    const Vector2 ins = rd2(r);
    const Vector2 align = rd2(r);
    // One elevation, stored ahead of both points, serves as their z.
    out.insertion_point = {ins.x, ins.y, elevation};
    out.alignment_point = {align.x, align.y, elevation};
    out.normal = bd3(r);
    out.thickness = bd(r);
    out.oblique_angle = bd(r);
    out.rotation = bd(r);
    out.height = bd(r);
    out.width_factor = bd(r);
    out.value = t(r);
    out.generation = bs(r);
    out.horizontal_alignment = bs(r);
    out.vertical_alignment = bs(r);
    return out;
  }
  // A set bit of the data flags leaves its field out.
  const std::uint8_t flags = rc(r);
  const double elevation = (flags & 0x01) ? 0.0 : rd(r);
  const Vector2 ins = rd2(r);
  out.insertion_point = {ins.x, ins.y, elevation};
  // Without a stored alignment point, x and y are 0 and not those of the insertion point.
  out.alignment_point = {0.0, 0.0, elevation};
  if (!(flags & 0x02)) {
    // Coded relative to the insertion point, which therefore has to be read first.
    out.alignment_point.x = dd(r, ins.x);
    out.alignment_point.y = dd(r, ins.y);
  }
  out.normal = be(r);
  out.thickness = bt(r);
  if (!(flags & 0x04)) out.oblique_angle = rd(r);
  if (!(flags & 0x08)) out.rotation = rd(r);
  out.height = rd(r);
  if (!(flags & 0x10)) out.width_factor = rd(r);
  out.value = t(r);
  if (!(flags & 0x20)) out.generation = bs(r);
  if (!(flags & 0x40)) out.horizontal_alignment = bs(r);
  if (!(flags & 0x80)) out.vertical_alignment = bs(r);
  return out;
}

TextEntityData read_text(DwgMergedReader& r, DwgVersion version) {
  TextEntityData out = read_text_entity_data(r, version);
  out.style_handle = fields::h(r);
  return out;
}

}  // namespace drevanto::io::dwg
