/*
 * Decodes the two point cloud entities. The older one can end early, either after its source file
 * names or before the fields added in AC1027, while the extended one is a single fixed sequence.
 * Clips, crops, texts and values are counted lists: each count is checked against the least bits
 * its items can take before room is reserved, and reading stops at the first reader error.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/extended_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

using namespace fields;

// Smallest encodings of the listed items, in main-stream bits.
constexpr std::int64_t kMinPoint2RawBits = 128;  // 2RD
constexpr std::int64_t kMinLongBits = 2;       // BL of 0
// B, BS of 0 and BL of 0: a polygon clip without vertices.
constexpr std::int64_t kMinClipBits = 1 + 2 + 2;
// RC, two B, three 3BD and a BL of 0.
constexpr std::int64_t kMinCropBits = 8 + 2 + 3 * fields::least::kBD3 + 2;

// The count is checked against the text stream, where the strings are charged, and not against the
// main data. After an error the list holds only what was read up to then.
TextList read_texts(DwgMergedReader& r) {
  const std::int64_t n = list_count(r, bl(r), {.text = fields::least::kT});
  TextList out;
  out.reserve(reservable_items(r, n, sizeof(std::uint32_t)));
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) out.push_back(t(r));
  return out;
}

entities::PointCloudClip read_clip(DwgMergedReader& r) {
  entities::PointCloudClip clip;
  clip.inverted = b(r);
  clip.clip_type = bs(r);
  // Only type 3 stores a vertex count; every other type has exactly two points and no count field.
  // Reading a count for those would take bits from the first coordinate.
  const std::int64_t n = clip.clip_type == 3 ? r.validate_item_count(bl(r), kMinPoint2RawBits) : 2;
  reserve_list(r, clip.vertices, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) clip.vertices.push_back(rd2(r));
  // The z range follows the vertices and is present for type 1 alone; other types keep the initial
  // z_min and z_max.
  if (clip.clip_type == 1) {
    clip.z_min = bd(r);
    clip.z_max = bd(r);
  }
  return clip;
}

entities::PointCloudExCrop read_crop(DwgMergedReader& r) {
  entities::PointCloudExCrop crop;
  crop.crop_type = rc(r);
  crop.inside = b(r);
  crop.inverted = b(r);
  crop.crop_plane = bd3(r);
  crop.crop_x_direction = bd3(r);
  crop.crop_y_direction = bd3(r);
  // The point list closes the crop and may be empty, which is why kMinCropBits counts only the 2
  // bits of a zero count for it.
  const std::int64_t n = r.validate_item_count(bl(r), fields::least::kBD3);
  reserve_list(r, crop.points, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) crop.points.push_back(bd3(r));
  return crop;
}

}  // namespace

entities::PointCloudData read_point_cloud(DwgMergedReader& r, DwgVersion, DxfVersion dxf_version) {
  entities::PointCloudData out;
  out.class_version = bs(r);
  out.origin = bd3(r);
  out.saved_file_name = t(r);
  // This list decides the rest of the layout: one name or more ends the body, an empty list means
  // the extents, point count and axes follow.
  out.source_files = read_texts(r);
  // A cloud that lists its source files ends after their names.
  if (!out.source_files.empty()) return out;
  out.extents_min = bd3(r);
  out.extents_max = bd3(r);
  out.point_count = r.main().read_bit_long_long();
  out.ucs_name = t(r);
  out.ucs_origin = bd3(r);
  out.ucs_x_axis = bd3(r);
  out.ucs_y_axis = bd3(r);
  out.ucs_z_axis = bd3(r);
  // Older files stop after the axes, so the handles, intensity settings and clippings keep their
  // initial values.
  if (dxf_version < DxfVersion::AC1027) return out;
  out.definition_handle = h(r);
  out.reactor_handle = h(r);
  out.show_intensity = b(r);
  out.intensity_scheme = bs(r);
  out.min_intensity = bd(r);
  out.max_intensity = bd(r);
  out.intensity_low_threshold = bd(r);
  out.intensity_high_threshold = bd(r);
  out.show_clipping = b(r);
  // A clip takes at least 1 + 2 + 2 = 5 bits, so a count of 10 claims at least 50.
  const std::int64_t n = r.validate_item_count(bl(r), kMinClipBits);
  reserve_list(r, out.clippings, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) out.clippings.push_back(read_clip(r));
  return out;
}

entities::PointCloudExData read_point_cloud_ex(DwgMergedReader& r) {
  entities::PointCloudExData out;
  out.class_version = bs(r);
  out.extents_min = bd3(r);
  out.extents_max = bd3(r);
  out.ucs_origin = bd3(r);
  out.ucs_x_axis = bd3(r);
  out.ucs_y_axis = bd3(r);
  out.ucs_z_axis = bd3(r);
  out.locked = b(r);
  out.definition_handle = h(r);
  out.reactor_handle = h(r);
  out.name = t(r);
  out.show_intensity = b(r);
  out.show_cropping = b(r);
  // Crops are read whatever show_cropping says; the flag does not change the layout.
  const std::int64_t crops = r.validate_item_count(bl(r), kMinCropBits);
  reserve_list(r, out.croppings, crops);
  for (std::int64_t i = 0; i < crops && !r.any_error(); ++i) out.croppings.push_back(read_crop(r));
  out.extra_texts = read_texts(r);
  const std::int64_t values = r.validate_item_count(bl(r), kMinLongBits);
  reserve_list(r, out.extra_values, values);
  for (std::int64_t i = 0; i < values && !r.any_error(); ++i) out.extra_values.push_back(bl(r));
  out.stylization_type = bs(r);
  out.intensity_color_scheme = t(r);
  out.current_color_scheme = t(r);
  out.classification_color_scheme = t(r);
  out.elevation_min = bd(r);
  out.elevation_max = bd(r);
  // The intensity limits are integers here, unlike the real min_intensity and max_intensity of
  // read_point_cloud; the elevation limits just above are reals.
  out.intensity_min = bl(r);
  out.intensity_max = bl(r);
  out.intensity_out_of_range = bs(r);
  out.elevation_out_of_range = bs(r);
  out.elevation_apply_to_fixed_range = b(r);
  out.intensity_as_gradient = b(r);
  out.elevation_as_gradient = b(r);
  return out;
}

}  // namespace drevanto::io::dwg
