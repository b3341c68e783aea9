#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

// A 2RD vertex takes 128 main bits: a count that passed the record-wide check reserves no more
// than the main data left can hold.
constexpr std::int64_t kRawPointBits = 128;

std::vector<Vector2> read_raw_points(DwgMergedReader& r, std::int64_t count) {
  std::vector<Vector2> out;
  out.reserve(static_cast<std::size_t>(std::min(count, r.main_remaining_bits() / kRawPointBits)));
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) out.push_back(fields::rd2(r));
  return out;
}

}  // namespace

RasterImageData read_raster_image(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  RasterImageData out;
  out.class_version = bl(r);
  out.insertion_point = bd3(r);
  out.u_vector = bd3(r);
  out.v_vector = bd3(r);
  out.image_size = rd2(r);
  out.display_flags = static_cast<std::uint16_t>(bs(r));
  out.clipping = b(r);
  out.brightness = rc(r);
  out.contrast = rc(r);
  out.fade = rc(r);
  if (version >= DwgVersion::AC24) out.clip_mode = b(r);
  out.clip_boundary_type = bs(r);
  if (out.clip_boundary_type == 1) {
    // A rectangle: its two opposite corners, without a count.
    out.clip_vertices.push_back(rd2(r));
    out.clip_vertices.push_back(rd2(r));
  } else {
    out.clip_vertices = read_raw_points(r, r.read_array_count());
  }
  out.image_def_handle = h(r);
  out.image_def_reactor_handle = h(r);
  return out;
}

UnderlayData read_underlay(DwgMergedReader& r) {
  using namespace fields;
  UnderlayData out;
  out.normal = bd3(r);
  out.insertion_point = bd3(r);
  // Drawings store the rotation ahead of the three scale factors.
  out.rotation = bd(r);
  out.scale.x = bd(r);
  out.scale.y = bd(r);
  out.scale.z = bd(r);
  out.underlay_flags = rc(r);
  out.contrast = rc(r);
  out.fade = rc(r);
  out.definition_handle = h(r);
  out.clip_vertices = read_raw_points(r, r.read_array_count());
  return out;
}

}  // namespace drevanto::io::dwg
