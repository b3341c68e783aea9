/*
 * Decodes a lightweight polyline body. A flag word decides which scalars and arrays are present,
 * the array counts come next, and then the points, bulges, ids and widths in that order. Storage
 * is sized only after the counts have passed.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

LwPolylineBody read_lwpolyline_body(DwgMergedReader& r, DwgVersion version, bool raw_points) {
  using namespace fields;
  LwPolylineBody out;
  out.flags = static_cast<std::uint16_t>(bs(r));
  if (out.flags & 0x4) out.constant_width = bd(r);
  if (out.flags & 0x8) out.elevation = bd(r);
  if (out.flags & 0x2) out.thickness = bd(r);
  if (out.flags & 0x1) out.normal = bd3(r);
  const bool raw = raw_points || version <= DwgVersion::AC12;
  const std::int64_t n = r.validate_item_count(bl(r), raw ? 128 : 4);
  const std::int64_t bulge_count = (out.flags & 0x10) ? array_count(r, bl(r)) : 0;
  const std::int64_t id_count = (out.flags & 0x400) ? array_count(r, bl(r)) : 0;
  const std::int64_t width_count = (out.flags & 0x20) ? array_count(r, bl(r)) : 0;
  // The least the arrays can occupy, so that counts that pass one by one cannot pass together.
  const std::int64_t point_bits = n == 0 ? 0 : raw ? 128 * n : 128 + 4 * (n - 1);
  // For 3 packed vertices with 3 width pairs this is 4 * 3 + 128 + 4 * 2 = 148 bits.
  const std::int64_t min_bits = 4 * width_count + 2 * bulge_count + 2 * id_count + point_bits;
  (void)r.validate_item_count(min_bits, 1);
  // Bulges, ids and widths are set by vertex index, so none of these arrays may be longer than the
  // point list.
  if ((bulge_count > n || id_count > n || width_count > n) && !r.main().has_error()) {
    r.main().record_error(kLwPolylineArrayExceedsVertices);
  }
  if (r.any_error()) return out;

  out.vertices.assign_points(static_cast<std::size_t>(n));
  const std::span<Vector2> points = out.vertices.locations();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (raw || i == 0) {
      points[i].x = rd(r);
      points[i].y = rd(r);
    } else {
      // The previous vertex is the default for this one, so points must be decoded in ascending
      // order.
      points[i].x = dd(r, points[i - 1].x);
      points[i].y = dd(r, points[i - 1].y);
    }
  }
  for (std::int64_t i = 0; i < bulge_count; ++i) out.vertices.set_bulge(static_cast<std::size_t>(i), bd(r));
  for (std::int64_t i = 0; i < id_count; ++i) out.vertices.set_id(static_cast<std::size_t>(i), bl(r));
  for (std::int64_t i = 0; i < width_count; ++i) {
    out.vertices.set_start_width(static_cast<std::size_t>(i), bd(r));
    out.vertices.set_end_width(static_cast<std::size_t>(i), bd(r));
  }
  return out;
}

}  // namespace drevanto::io::dwg
