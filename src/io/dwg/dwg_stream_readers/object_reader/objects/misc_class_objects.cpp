// The smaller class objects: straight sequences of reads, each list behind its count check.
#include <cstdint>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {
namespace {

namespace f = fields;

// Makes a signed short unsigned with its bits unchanged: -1 becomes 65535.
std::uint16_t ubs(DwgMergedReader& r) { return static_cast<std::uint16_t>(f::bs(r)); }

// A BL count checked against what the streams hold for items of the given least size.
}  // namespace

objects::LayerFilter read_layer_filter(DwgMergedReader& r) {
  objects::LayerFilter o;
  // The names are the whole payload, so the count is checked against the text stream alone.
  const std::size_t n = f::read_list_count(r, {.text = f::least::kT});
  o.names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) o.names.emplace_back(f::t(r));
  return o;
}

objects::PartialViewingIndex read_partial_viewing_index(DwgMergedReader& r) {
  objects::PartialViewingIndex o;
  const std::int32_t stored = f::bl(r);
  const std::int64_t checked = f::array_count(r, stored);
  // The flag is read only for a count above zero; an empty index has nothing after its count.
  if (checked > 0) o.first_flag = f::b(r);
  // An entry takes two 3D points from the main stream and one handle, so the count has to fit both
  // streams.
  const auto n = static_cast<std::size_t>(f::list_count(r, checked, {.main = 2 * f::least::kBD3, .handle = f::least::kH}));
  o.entries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    objects::PartialViewingIndexEntry e;
    e.extents_min = f::bd3(r);
    e.extents_max = f::bd3(r);
    e.handle = f::h(r);
    o.entries.push_back(e);
  }
  return o;
}

objects::SectionManager read_section_manager(DwgMergedReader& r) {
  objects::SectionManager o;
  o.requires_full_update = f::b(r);
  // The count is a bit short here, so it is read separately and then handed to the list check.
  const auto n = static_cast<std::size_t>(f::list_count(r, f::bs(r), {.handle = f::least::kH}));
  o.sections.reserve(n);
  for (std::size_t i = 0; i < n; ++i) o.sections.push_back(f::h(r));
  return o;
}

objects::SectionSettings read_section_settings(DwgMergedReader& r, DwgVersion version) {
  objects::SectionSettings o;
  o.current_section_type = f::ubl(r);
  const std::int64_t stored = f::array_count(r, f::bl(r));
  // More than four are not read: the reader stops after the fourth.
  const auto n = static_cast<std::size_t>(std::min(stored, objects::SectionSettings::kMaxTypeSettings));
  // A stored count of 6 gives n = 4. Nothing of this body is read after the loop, so the settings
  // left out put no later field out of step.
  for (std::size_t i = 0; i < n; ++i) {
    objects::SectionTypeSettings t;
    t.section_type = f::ubl(r);
    t.generation_options = f::ubl(r);
    // The source handles must all be taken before destination_block, which is the next handle
    // after them.
    const std::size_t sources = f::read_list_count(r, {.handle = f::least::kH});
    t.source_objects.reserve(sources);
    for (std::size_t k = 0; k < sources; ++k) t.source_objects.push_back(f::h(r));
    t.destination_block = f::h(r);
    t.destination_file = f::t(r);
    // The four texts are the layer, linetype, plot style and hatch pattern name. The main figure
    // is a floor below the number of values an entry reads; too high a floor would turn away valid
    // lists.
    const std::size_t geometries = f::read_list_count(r, {.main = 8 * f::least::kBL, .text = 4 * f::least::kT});
    t.geometry_settings.reserve(geometries);
    for (std::size_t k = 0; k < geometries; ++k) {
      objects::SectionGeometrySettings g;
      g.section_type = f::ubl(r);
      g.geometry = f::ubl(r);
      g.flags = f::ubl(r);
      g.color = f::cmc(r);
      g.layer = f::t(r);
      g.linetype = f::t(r);
      g.linetype_scale = f::bd(r);
      g.plot_style = f::t(r);
      // Taking a line weight for a family before AC15 would shift the transparencies and hatch
      // values behind it.
      if (version >= DwgVersion::AC15) g.line_weight = f::bl(r);
      g.face_transparency = ubs(r);
      g.edge_transparency = ubs(r);
      g.hatch_pattern_type = ubs(r);
      g.hatch_pattern_name = f::t(r);
      g.hatch_angle = f::bd(r);
      g.hatch_scale = f::bd(r);
      g.hatch_spacing = f::bd(r);
      t.geometry_settings.push_back(std::move(g));
    }
    o.type_settings.push_back(std::move(t));
  }
  return o;
}

objects::LightList read_light_list(DwgMergedReader& r) {
  objects::LightList o;
  o.class_version = f::bl(r);
  // A light is one handle and one name, so the shorter of the two streams limits the count.
  const std::size_t n = f::read_list_count(r, {.text = f::least::kT, .handle = f::least::kH});
  o.lights.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    objects::LightListEntry e;
    e.light = f::h(r);
    e.name = f::t(r);
    o.lights.push_back(std::move(e));
  }
  return o;
}

objects::MotionPath read_motion_path(DwgMergedReader& r) {
  objects::MotionPath o;
  o.class_version = f::bl(r);
  o.camera_path = f::h(r);
  o.target_path = f::h(r);
  o.view_table_record = f::h(r);
  o.frames = ubs(r);
  o.frame_rate = ubs(r);
  o.corner_deceleration = f::b(r);
  return o;
}

objects::CurvePath read_curve_path(DwgMergedReader& r) {
  objects::CurvePath o;
  o.class_version = f::bl(r);
  o.entity = f::h(r);
  return o;
}

objects::PointPath read_point_path(DwgMergedReader& r) {
  objects::PointPath o;
  // The class version is a bit short here, unlike the bit long in the motion and curve paths
  // above.
  o.class_version = ubs(r);
  o.point = f::bd3(r);
  return o;
}

objects::TvDeviceProperties read_tv_device_properties(DwgMergedReader& r) {
  objects::TvDeviceProperties o;
  o.first_long = f::ubl(r);
  o.short_value = ubs(r);
  o.second_long = f::ubl(r);
  // The ids are 64-bit values taken directly from the main reader; their place between the second
  // and third long is part of the layout.
  o.first_id = r.main().read_bit_long_long();
  o.second_id = r.main().read_bit_long_long();
  o.third_id = r.main().read_bit_long_long();
  o.third_long = f::ubl(r);
  o.first_real = f::bd(r);
  o.second_real = f::bd(r);
  return o;
}

objects::ContextDataManager read_context_data_manager(DwgMergedReader& r) {
  objects::ContextDataManager o;
  o.first_handle = f::h(r);
  // A sub manager needs at least its own handle and the bit long that counts its entries, even
  // when it has none.
  const std::size_t n = f::read_list_count(r, {.main = f::least::kBL, .handle = f::least::kH});
  o.sub_managers.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    objects::ContextDataSubManager m;
    m.handle = f::h(r);
    // This list sits inside its sub manager, so it has to be read to its end before the next sub
    // manager's handle can be taken.
    const std::size_t entries = f::read_list_count(r, {.text = f::least::kT, .handle = f::least::kH});
    m.entries.reserve(entries);
    for (std::size_t k = 0; k < entries; ++k) {
      objects::ContextDataEntry e;
      e.handle = f::h(r);
      e.name = f::t(r);
      m.entries.push_back(std::move(e));
    }
    o.sub_managers.push_back(std::move(m));
  }
  return o;
}

objects::PersSubentManager read_subent_manager_values(DwgMergedReader& r) {
  objects::PersSubentManager o;
  // The header has no stored count: one unsigned long is taken for each element, so the size of
  // header_values is part of the layout.
  for (auto& v : o.header_values) v = f::ubl(r);
  // Each list has its own count directly before its values, so the second count is reached only
  // once the first list is read.
  for (auto* list : {&o.first_values, &o.second_values}) {
    const std::size_t n = f::read_list_count(r, {.main = f::least::kBL});
    list->reserve(n);
    for (std::size_t i = 0; i < n; ++i) list->push_back(f::bl(r));
  }
  return o;
}

objects::GeomapImage read_geomap_image(DwgMergedReader& r) {
  objects::GeomapImage o;
  o.class_version = f::bl(r);
  // The position is three raw doubles, not the bit doubles that bd3 reads, so it is taken one
  // component at a time.
  o.position.x = f::rd(r);
  o.position.y = f::rd(r);
  o.position.z = f::rd(r);
  o.size = f::rd2(r);
  o.resolution = ubs(r);
  o.display_flag = f::b(r);
  o.brightness = f::rc(r);
  o.contrast = f::rc(r);
  o.fade = f::rc(r);
  return o;
}

}  // namespace drevanto::io::dwg
