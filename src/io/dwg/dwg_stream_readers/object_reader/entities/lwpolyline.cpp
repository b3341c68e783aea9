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
  const std::int64_t min_bits = 4 * width_count + 2 * bulge_count + 2 * id_count + point_bits;
  (void)r.validate_item_count(min_bits, 1);
  if ((bulge_count > n || id_count > n || width_count > n) && !r.main().has_error()) {
    r.main().record_error(kLwPolylineArrayExceedsVertices);
  }
  if (r.any_error()) return out;

  out.vertices.resize(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    LwPolylineVertex& v = out.vertices[static_cast<std::size_t>(i)];
    if (raw || i == 0) {
      v.x = rd(r);
      v.y = rd(r);
    } else {
      const LwPolylineVertex& prev = out.vertices[static_cast<std::size_t>(i - 1)];
      v.x = dd(r, prev.x);
      v.y = dd(r, prev.y);
    }
  }
  for (std::int64_t i = 0; i < bulge_count; ++i) out.vertices[static_cast<std::size_t>(i)].bulge = bd(r);
  for (std::int64_t i = 0; i < id_count; ++i) out.vertices[static_cast<std::size_t>(i)].vertex_id = bl(r);
  for (std::int64_t i = 0; i < width_count; ++i) {
    LwPolylineVertex& v = out.vertices[static_cast<std::size_t>(i)];
    v.start_width = bd(r);
    v.end_width = bd(r);
  }
  return out;
}

}  // namespace drevanto::io::dwg
