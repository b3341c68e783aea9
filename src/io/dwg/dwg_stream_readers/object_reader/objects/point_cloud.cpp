// Point-cloud definitions, reactors and colour maps, and coordination-model definitions.
#include <cstdint>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {
namespace {

namespace f = fields;

std::vector<objects::PointCloudColorRamp> read_point_cloud_color_ramps(DwgMergedReader& r) {
  std::vector<objects::PointCloudColorRamp> out;
  const auto n = static_cast<std::size_t>(
      f::list_count(r, f::bl(r), {.main = f::least::kBS + f::least::kBL, .text = 2 * f::least::kT}));
  // Reserved whole: the count is one the record holds at the least size, a ramp costs a few tens
  // of times that, and growing by doubling would hold up to three times the list.
  out.reserve(n);
  for (std::size_t i = 0; i < n && !r.any_error(); ++i) {
    objects::PointCloudColorRamp ramp;
    ramp.name = f::t(r);
    ramp.ramp_value = static_cast<std::uint16_t>(f::bs(r));
    const auto colors =
        static_cast<std::size_t>(f::list_count(r, f::bl(r), {.main = f::least::kBL + f::least::kB}));
    reserve_list(r, ramp.colors, static_cast<std::int64_t>(colors));
    for (std::size_t k = 0; k < colors && !r.any_error(); ++k) {
      objects::PointCloudRampColor c;
      c.color = static_cast<std::uint32_t>(f::bl(r));
      c.flag = f::b(r);
      ramp.colors.push_back(c);
    }
    ramp.trailing_name = f::t(r);
    out.push_back(std::move(ramp));
  }
  return out;
}

}  // namespace

objects::PointCloudDefBody read_point_cloud_def(DwgMergedReader& r) {
  objects::PointCloudDefBody o;
  o.class_version = f::bl(r);
  o.source_file_name = f::t(r);
  o.valid = f::b(r);
  for (int i = 0; i < 8; ++i) o.point_count |= static_cast<std::uint64_t>(f::rc(r)) << (8 * i);
  o.extents_min = f::bd3(r);
  o.extents_max = f::bd3(r);
  return o;
}

objects::PointCloudColorMap read_point_cloud_color_map(DwgMergedReader& r) {
  objects::PointCloudColorMap o;
  o.class_version = static_cast<std::uint16_t>(f::bs(r));
  o.default_intensity_scheme = f::t(r);
  o.default_elevation_scheme = f::t(r);
  o.default_class_scheme = f::t(r);
  o.color_ramps = read_point_cloud_color_ramps(r);
  o.classification_ramps = read_point_cloud_color_ramps(r);
  return o;
}

objects::NavisworksModelDef read_navisworks_model_def(DwgMergedReader& r) {
  objects::NavisworksModelDef o;
  o.flags = static_cast<std::uint16_t>(f::bs(r));
  o.path = f::t(r);
  o.status = f::b(r);
  o.extents_min = f::bd3(r);
  o.extents_max = f::bd3(r);
  o.host_drawing_visible = f::b(r);
  return o;
}

}  // namespace drevanto::io::dwg
