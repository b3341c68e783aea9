/*
 * Writes class objects as DXF records, dispatching on the variant in `obj.data.value`.
 * `write_class_object` visits the variant, writes the record head with the marker `marker_of`
 * gives for the kind, then hands over to the matching `write_body` overload. Both are chosen by
 * type at compile time, so a kind in the variant needs a marker and a body. The section writer `s`
 * is the shared state: its text writer takes the groups, its version decides on some of them, and
 * its `left_out_objects` list notes data tables that fail validation. Bodies reuse group codes
 * freely, so the order of the writes is part of the format.
 */
#include "io/dxf/writer/section_writer/class_objects.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "io/dxf/writer/section_writer/record_heads.hpp"
#include "objects/class_object.hpp"

namespace drevanto::io::dxf::writer {
namespace {

namespace o = objects;

// Several record names share a marker, and some markers are not the record name.
constexpr std::string_view marker_of(const o::VbaProject&) { return "AcDbVbaProject"; }
constexpr std::string_view marker_of(const o::Sun&) { return "AcDbSun"; }
constexpr std::string_view marker_of(const o::RenderSettings&) { return "AcDbRenderSettings"; }
// Shares its marker with plain `RenderSettings` because the record opens with the same common
// fields. The body adds a second group 100 of its own once those are written.
constexpr std::string_view marker_of(const o::MentalRayRenderSettings&) { return "AcDbRenderSettings"; }
constexpr std::string_view marker_of(const o::RapidRtRenderSettings&) { return "AcDbRenderSettings"; }
constexpr std::string_view marker_of(const o::GradientBackground&) { return "AcDbGradientBackground"; }
constexpr std::string_view marker_of(const o::GroundPlaneBackground&) { return "AcDbGroundPlaneBackground"; }
// The marker is unlike the type name: the record's group 100 says "AcDbIBLBackground", whatever
// the kind is called here.
constexpr std::string_view marker_of(const o::RapidRtRenderEnvironment&) { return "AcDbIBLBackground"; }
constexpr std::string_view marker_of(const o::ImageBackground&) { return "AcDbImageBackground"; }
constexpr std::string_view marker_of(const o::SkylightBackground&) { return "AcDbSkyBackground"; }
constexpr std::string_view marker_of(const o::SolidBackground&) { return "AcDbSolidBackground"; }
constexpr std::string_view marker_of(const o::RenderEntry&) { return "AcDbRenderEntry"; }
constexpr std::string_view marker_of(const o::RenderEnvironment&) { return "AcDbRenderEnvironment"; }
constexpr std::string_view marker_of(const o::RenderGlobal&) { return "AcDbRenderGlobal"; }
constexpr std::string_view marker_of(const o::SunStudy&) { return "AcDbSunStudy"; }
// This marker covers only the part that `write_model_doc_head` writes. The detail and section
// styles then each write a second marker before their own fields.
constexpr std::string_view marker_of(const o::DetailViewStyle&) { return "AcDbModelDocViewStyle"; }
constexpr std::string_view marker_of(const o::SectionViewStyle&) { return "AcDbModelDocViewStyle"; }
// An empty marker makes `write_class_object_head` leave out group 100. As the body of this kind is
// empty too, the record ends with its object head.
constexpr std::string_view marker_of(const o::DocumentOptions&) { return {}; }
// Covers only the timestamp; the body writes "AcDbSpatialIndex" after it as a second marker.
constexpr std::string_view marker_of(const o::SpatialIndex&) { return "AcDbIndex"; }
constexpr std::string_view marker_of(const o::SpatialIndexPlain&) { return {}; }
constexpr std::string_view marker_of(const o::LayerFilter&) { return "AcDbLayerFilter"; }
// The prefix is "OdDb", not the "AcDb" of its neighbours, and has to stay that way when the list
// is edited.
constexpr std::string_view marker_of(const o::PartialViewingIndex&) { return "OdDbPartialViewingIndex"; }
constexpr std::string_view marker_of(const o::SectionManager&) { return "AcDbSectionManager"; }
constexpr std::string_view marker_of(const o::SectionSettings&) { return "AcDbSectionSettings"; }
constexpr std::string_view marker_of(const o::LightList&) { return "AcDbLightList"; }
constexpr std::string_view marker_of(const o::MotionPath&) { return "AcDbMotionPath"; }
constexpr std::string_view marker_of(const o::CurvePath&) { return "AcDbCurvePath"; }
constexpr std::string_view marker_of(const o::PointPath&) { return "AcDbPointPath"; }
constexpr std::string_view marker_of(const o::TvDeviceProperties&) { return "AcDbTvDeviceProperties"; }
constexpr std::string_view marker_of(const o::PointCloudDef&) { return "AcDbPointCloudDef"; }
constexpr std::string_view marker_of(const o::PointCloudDefEx&) { return "AcDbPointCloudDefEx"; }
constexpr std::string_view marker_of(const o::PointCloudDefReactor&) { return "AcDbPointCloudDefReactor"; }
constexpr std::string_view marker_of(const o::PointCloudDefReactorEx&) { return "AcDbPointCloudDefReactorEx"; }
constexpr std::string_view marker_of(const o::PointCloudColorMap&) { return "AcDbPointCloudColorMap"; }
constexpr std::string_view marker_of(const o::NavisworksModelDef&) { return "AcDbNavisworksModelDef"; }
constexpr std::string_view marker_of(const o::ContextDataManager&) { return "AcDbContextDataManager"; }
constexpr std::string_view marker_of(const o::DataTable&) { return "AcDbDataTable"; }
constexpr std::string_view marker_of(const o::DataLink&) { return "AcDbDataLink"; }
constexpr std::string_view marker_of(const o::PersSubentManager&) { return "AcDbPersSubentManager"; }
constexpr std::string_view marker_of(const o::GeomapImage&) { return "AcDbGeomapImage"; }
constexpr std::string_view marker_of(const o::CommandHistory&) { return "AcMeCommandHistory"; }
constexpr std::string_view marker_of(const o::Scope&) { return "AcMeScope"; }
constexpr std::string_view marker_of(const o::StateManager&) { return "AcMeStateMgr"; }
constexpr std::string_view marker_of(const o::ViewRepSourceManager&) { return "AcDbViewRepSourceMgr"; }
constexpr std::string_view marker_of(const o::ViewRepStandard&) { return "AcDbViewRepStandard"; }
constexpr std::string_view marker_of(const o::ViewRepOrientationDef&) { return "AcDbViewRepOrientationDef"; }
constexpr std::string_view marker_of(const o::ViewRepOrientation&) { return "AcDbViewRepOrientation"; }
// First of two markers: the body opens with "AcDbViewRepSectionDefinition" directly after it, so
// no field stands between the two.
constexpr std::string_view marker_of(const o::ViewRepSectionDefinition&) { return "AcDbViewRepCutDefinition"; }
constexpr std::string_view marker_of(const o::ModelSpaceViewSelectionSet&) {
  return "AcDbViewRepModelSpaceViewSelSet";
}
constexpr std::string_view marker_of(const o::ViewRep&) { return "AcDbViewRep"; }
// As with the section definition, the body follows this at once with a more specific marker,
// "AcDbViewRepModelSpaceSource".
constexpr std::string_view marker_of(const o::ViewRepModelSpaceSource&) { return "AcDbViewRepSource"; }

// Counts are the list length cut to 32 bits.

// --- the simple kinds --------------------------------------------------------------------------

WriteResult write_body(DxfSectionWriter& s, const o::VbaProject& v) {
  DxfTextWriter& w = s.w;
  // The payload is encoded in full before anything is written, because the byte count in group 90
  // has to precede the data.
  const std::vector<std::uint8_t> bytes = v.payload.encode();
  DXF_TRY(w.write_i32(90, wrapping_i32(bytes.size())));
  // Largest number of bytes in one 310 group. DXF text spells binary data as hex digits, two per
  // byte, so a full piece takes 254 characters.
  constexpr std::size_t kPiece = 127;
  const std::span<const std::uint8_t> all(bytes);
  // Cuts the payload into full pieces and a shorter last one: 300 bytes give 127, 127 and 46. An
  // empty payload writes the count 0 and no 310 group. `all` only views `bytes`, which therefore
  // has to stay alive and unchanged through the loop.
  for (std::size_t at = 0; at < all.size(); at += kPiece)
    DXF_TRY(w.write_binary(310, all.subspan(at, std::min(kPiece, all.size() - at))));
  return {};
}

// Nothing follows the head, and the marker is empty as well.
WriteResult write_body(DxfSectionWriter&, const o::DocumentOptions&) { return {}; }

WriteResult write_body(DxfSectionWriter& s, const o::SpatialIndex& v) {
  // Joins day and time of day into one real number: 86400000 is the milliseconds in a day, so day
  // 2460000 with 21600000 ms is written as 2460000.25. Both parts are converted to double first;
  // an integer division would drop the fraction.
  DXF_TRY(s.w.write_double(40, static_cast<double>(v.timestamp_day) +
                                   static_cast<double>(v.timestamp_milliseconds) / 86400000.0));
  // Second marker of the record. It has to come after group 40, which belongs to the "AcDbIndex"
  // part opened by the head.
  return s.w.write_string(100, "AcDbSpatialIndex");
}

// Kinds written as their head alone.
template <typename T>
  requires std::is_same_v<T, o::SpatialIndexPlain> || std::is_same_v<T, o::CommandHistory> ||
           std::is_same_v<T, o::Scope> || std::is_same_v<T, o::StateManager> ||
           std::is_same_v<T, o::ViewRepOrientationDef>
WriteResult write_body(DxfSectionWriter&, const T&) {
  // The constraint names the kinds one by one instead of accepting any type. A kind with neither
  // an overload nor a place in that list thus fails to compile, rather than going out silently as
  // a bare head.
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::LayerFilter& v) {
  // The count comes first and matches the number of names that follow; a filter without names is
  // just the count 0.
  DXF_TRY(s.w.write_i32(90, wrapping_i32(v.names.size())));
  for (const SharedName& n : v.names) DXF_TRY(s.w.write_string(8, n));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::PartialViewingIndex& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, wrapping_i32(v.entries.size())));
  // The flag stands between the count and the entries it announces, so a reader meets it before
  // the first entry even when there are none.
  DXF_TRY(w.write_bool(290, v.first_flag));
  for (const o::PartialViewingIndexEntry& e : v.entries) {
    DXF_TRY(w.write_point3(10, e.extents_min));
    DXF_TRY(w.write_point3(11, e.extents_max));
    DXF_TRY(w.write_handle(330, e.handle));
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::SectionManager& v) {
  // Here the flag precedes the count, the reverse of the partial viewing index above.
  DXF_TRY(s.w.write_bool(70, v.requires_full_update));
  DXF_TRY(s.w.write_i32(90, wrapping_i32(v.sections.size())));
  for (const Handle h : v.sections) DXF_TRY(s.w.write_handle(330, h));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::SectionSettings& v) {
  DxfTextWriter& w = s.w;
  // Codes 90 to 93 carry different things at the three levels of this record: 91 is the number of
  // type settings here, the generation options inside one, and the geometry inside a geometry
  // block. Only the nesting and the order tell them apart, so no group may move across a level.
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.current_section_type)));
  DXF_TRY(w.write_i32(91, wrapping_i32(v.type_settings.size())));
  for (const o::SectionTypeSettings& t : v.type_settings) {
    // Opens one block of type settings; the group 3 string after the geometry loop closes it. Both
    // strings are written even when the block has no sources and no geometry.
    DXF_TRY(w.write_string(1, "SectionTypeSettings"));
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(t.section_type)));
    DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(t.generation_options)));
    DXF_TRY(w.write_i32(92, wrapping_i32(t.source_objects.size())));
    for (const Handle h : t.source_objects) DXF_TRY(w.write_handle(330, h));
    DXF_TRY(w.write_handle(331, t.destination_block));
    // Code 1 again, after having opened the block. Its place behind the 331 handle is what marks
    // it as the destination file.
    DXF_TRY(w.write_string(1, t.destination_file));
    DXF_TRY(w.write_i32(93, wrapping_i32(t.geometry_settings.size())));
    for (const o::SectionGeometrySettings& g : t.geometry_settings) {
      // Opens a nested geometry block, closed by "SectionGeometrySettingsEnd". Code 2 comes back
      // inside the block for the hatch pattern name, so the opening string has to be the first
      // group.
      DXF_TRY(w.write_string(2, "SectionGeometrySettings"));
      DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(g.section_type)));
      DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(g.geometry)));
      DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(g.flags)));
      DXF_TRY(w.write_aci_color(62, g.color));
      DXF_TRY(w.write_string(8, g.layer));
      DXF_TRY(w.write_string(6, g.linetype));
      DXF_TRY(w.write_double(40, g.linetype_scale));
      DXF_TRY(w.write_string(1, g.plot_style));
      DXF_TRY(w.write_i32(370, g.line_weight));
      // The transparencies and the hatch pattern type are cut to 16 bits, whereas the type,
      // geometry and flag values above them go out as 32 bits.
      DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(g.face_transparency)));
      DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(g.edge_transparency)));
      DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(g.hatch_pattern_type)));
      DXF_TRY(w.write_string(2, g.hatch_pattern_name));
      DXF_TRY(w.write_double(41, g.hatch_angle));
      DXF_TRY(w.write_double(42, g.hatch_scale));
      DXF_TRY(w.write_double(43, g.hatch_spacing));
      DXF_TRY(w.write_string(3, "SectionGeometrySettingsEnd"));
    }
    DXF_TRY(w.write_string(3, "SectionTypeSettingsEnd"));
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::LightList& v) {
  // Two groups 90 in a row: the class version, then the number of lights. Swapped, the version
  // would be taken for the count.
  DXF_TRY(s.w.write_i32(90, v.class_version));
  DXF_TRY(s.w.write_i32(90, wrapping_i32(v.lights.size())));
  for (const o::LightListEntry& e : v.lights) {
    // Code 5 refers to the light here. It is not the handle of this record, which belongs to the
    // head.
    DXF_TRY(s.w.write_handle(5, e.light));
    DXF_TRY(s.w.write_string(1, e.name));
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::MotionPath& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  // Three handles under one code, told apart by order alone: camera path, target path, view. They
  // are written without a test for a null handle, so the positions of the later ones do not shift.
  DXF_TRY(w.write_handle(340, v.camera_path));
  DXF_TRY(w.write_handle(340, v.target_path));
  DXF_TRY(w.write_handle(340, v.view_table_record));
  // The value is narrowed to 16 bits and then widened again with its sign for the 32-bit group.
  // Numbers up to 32767 pass unchanged.
  DXF_TRY(w.write_i32(90, static_cast<std::int16_t>(v.frames)));
  DXF_TRY(w.write_i32(90, static_cast<std::int16_t>(v.frame_rate)));
  return w.write_bool(290, v.corner_deceleration);
}

WriteResult write_body(DxfSectionWriter& s, const o::CurvePath& v) {
  DXF_TRY(s.w.write_i32(90, v.class_version));
  return s.w.write_handle(340, v.entity);
}

WriteResult write_body(DxfSectionWriter& s, const o::PointPath& v) {
  // The version is written as a 16-bit value although the code is 90, which `CurvePath` and
  // `MotionPath` write as 32 bits.
  DXF_TRY(s.w.write_i16(90, static_cast<std::int16_t>(v.class_version)));
  return s.w.write_point3(10, v.point);
}

WriteResult write_body(DxfSectionWriter& s, const o::TvDeviceProperties& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.first_long)));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.short_value)));
  DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(v.second_long)));
  // The ids are reinterpreted as signed for the 64-bit groups. The bits are kept, so an unsigned
  // value with its top bit set appears as a negative number in the text.
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.first_id)));
  DXF_TRY(w.write_i64(161, static_cast<std::int64_t>(v.second_id)));
  DXF_TRY(w.write_i64(162, static_cast<std::int64_t>(v.third_id)));
  DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(v.third_long)));
  DXF_TRY(w.write_double(40, v.first_real));
  return w.write_double(41, v.second_real);
}

// Common body of `PointCloudDef` and `PointCloudDefEx`. Their overloads only pass on `v.body`, so
// the two records differ in the head and a change here affects both.
WriteResult write_point_cloud_def_body(DxfSectionWriter& s, const o::PointCloudDefBody& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_string(1, v.source_file_name));
  DXF_TRY(w.write_bool(280, v.valid));
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.point_count)));
  DXF_TRY(w.write_point3(10, v.extents_min));
  return w.write_point3(11, v.extents_max);
}

WriteResult write_body(DxfSectionWriter& s, const o::PointCloudDef& v) { return write_point_cloud_def_body(s, v.body); }
WriteResult write_body(DxfSectionWriter& s, const o::PointCloudDefEx& v) {
  return write_point_cloud_def_body(s, v.body);
}
WriteResult write_body(DxfSectionWriter& s, const o::PointCloudDefReactor& v) {
  return s.w.write_i32(90, v.class_version);
}
WriteResult write_body(DxfSectionWriter& s, const o::PointCloudDefReactorEx& v) {
  return s.w.write_i32(90, v.class_version);
}

// Writes one list of ramps led by its own count, which lets the colour map call it twice in a row
// without a separator. A list with one ramp of two colours gives 90 = 1, the name, 70, 90 = 2, two
// pairs of 91 and 290, and the trailing name. An empty list gives 90 = 0 and nothing else.
WriteResult write_point_cloud_color_ramps(DxfTextWriter& w, const std::vector<o::PointCloudColorRamp>& ramps) {
  DXF_TRY(w.write_i32(90, wrapping_i32(ramps.size())));
  for (const o::PointCloudColorRamp& r : ramps) {
    DXF_TRY(w.write_string(1, r.name));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(r.ramp_value)));
    // Number of colours in this ramp, under the same code as the number of ramps; the name and
    // group 70 in between keep the two apart.
    DXF_TRY(w.write_i32(90, wrapping_i32(r.colors.size())));
    for (const o::PointCloudRampColor& c : r.colors) {
      DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(c.color)));
      DXF_TRY(w.write_bool(290, c.flag));
    }
    DXF_TRY(w.write_string(1, r.trailing_name));
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::PointCloudColorMap& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.class_version)));
  // The three scheme names share code 1 and are known by position: intensity, elevation, class. An
  // empty name still has to be written, or the next one would take its place.
  DXF_TRY(w.write_string(1, v.default_intensity_scheme));
  DXF_TRY(w.write_string(1, v.default_elevation_scheme));
  DXF_TRY(w.write_string(1, v.default_class_scheme));
  // Colour ramps first, classification ramps second. Both lists look alike in the file, so the
  // order of these two calls is all that distinguishes them.
  DXF_TRY(write_point_cloud_color_ramps(w, v.color_ramps));
  return write_point_cloud_color_ramps(w, v.classification_ramps);
}

WriteResult write_body(DxfSectionWriter& s, const o::NavisworksModelDef& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags)));
  DXF_TRY(w.write_string(1, v.path));
  // First of two groups 290. The status stands before the extents and the visibility in the host
  // drawing after them.
  DXF_TRY(w.write_bool(290, v.status));
  DXF_TRY(w.write_point3(10, v.extents_min));
  DXF_TRY(w.write_point3(11, v.extents_max));
  return w.write_bool(290, v.host_drawing_visible);
}

WriteResult write_body(DxfSectionWriter& s, const o::ContextDataManager& v) {
  DxfTextWriter& w = s.w;
  // Code 340 also carries the handle of each sub-manager below. This first one stands before the
  // count and is not included in it.
  DXF_TRY(w.write_handle(340, v.first_handle));
  DXF_TRY(w.write_i32(90, wrapping_i32(v.sub_managers.size())));
  for (const o::ContextDataSubManager& m : v.sub_managers) {
    DXF_TRY(w.write_handle(340, m.handle));
    // Entries are counted under 91, separate from the 90 that counts sub-managers. A sub-manager
    // without entries writes its handle and 0.
    DXF_TRY(w.write_i32(91, wrapping_i32(m.entries.size())));
    for (const o::ContextDataEntry& e : m.entries) {
      DXF_TRY(w.write_handle(350, e.handle));
      DXF_TRY(w.write_string(3, e.name));
    }
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::PersSubentManager& v) {
  DxfTextWriter& w = s.w;
  // These values go out without a count, unlike the two lists after them, and under the same code
  // 90. With `first_values` {7, 8} and an empty `second_values`, the groups after the header read
  // 2, 7, 8, 0. A header value more or less would shift the meaning of all that follows.
  for (const std::uint32_t x : v.header_values) DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(x)));
  DXF_TRY(w.write_i32(90, wrapping_i32(v.first_values.size())));
  for (const std::int32_t x : v.first_values) DXF_TRY(w.write_i32(90, x));
  DXF_TRY(w.write_i32(90, wrapping_i32(v.second_values.size())));
  for (const std::int32_t x : v.second_values) DXF_TRY(w.write_i32(90, x));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::GeomapImage& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_point3(10, v.position));
  // The size is a two-coordinate point under code 13, whereas the position before it has three
  // coordinates.
  DXF_TRY(w.write_point2(13, v.size));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.resolution)));
  DXF_TRY(w.write_bool(280, v.display_flag));
  DXF_TRY(w.write_byte(281, v.brightness));
  DXF_TRY(w.write_byte(282, v.contrast));
  return w.write_byte(283, v.fade);
}

// --- data tables and links ---------------------------------------------------------------------

WriteResult write_body(DxfSectionWriter& s, const o::DataTable& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags)));
  // Columns are counted under 90 and rows under 91. The row count is the stored field, while the
  // cell loop below runs over the size of the column itself. `write_class_object` calls
  // `validate()` on the table before this body is reached.
  DXF_TRY(w.write_i32(90, wrapping_i32(v.columns.size())));
  DXF_TRY(w.write_i32(91, v.row_count));
  DXF_TRY(w.write_string(1, v.name));
  for (const o::DataTableColumn& c : v.columns) {
    DXF_TRY(w.write_i32(92, c.value_type));
    DXF_TRY(w.write_string(2, c.name));
    // Cells are written column by column, not row by row, each column after its type and name.
    for (std::size_t i = 0; i < c.size(); ++i) {
      // The value type of the column decides both the group code and which of its vectors holds
      // the cells. Indexing another vector than the one the type names could run past its end, so
      // a new type needs a case here as well as in the validation.
      switch (c.value_type) {
        case 1: DXF_TRY(w.write_i32(93, c.integers[i])); break;
        case 2: DXF_TRY(w.write_double(40, c.reals[i])); break;
        case 3: DXF_TRY(w.write_string(3, c.texts[i])); break;
        // The point is written as three separate reals under 10, 20 and 30, the usual DXF codes
        // for x, y and z.
        case 4:
          DXF_TRY(w.write_double(10, c.points[i].x));
          DXF_TRY(w.write_double(20, c.points[i].y));
          DXF_TRY(w.write_double(30, c.points[i].z));
          break;
        // Types 5 and 6 read the same `handles` vector and differ only in the code. In DXF 331 is
        // a soft pointer and 360 a hard owner, so exchanging them would change how the referenced
        // object is held.
        case 5: DXF_TRY(w.write_handle(331, c.handles[i])); break;
        default: DXF_TRY(w.write_handle(360, c.handles[i])); break;  // 6: validation admits nothing else
      }
    }
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::DataLink& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(1, v.data_adapter));
  DXF_TRY(w.write_string(300, v.description));
  DXF_TRY(w.write_string(301, v.tooltip));
  DXF_TRY(w.write_string(302, v.connection_string));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.option)));
  DXF_TRY(w.write_i32(91, static_cast<std::int32_t>(v.update_option)));
  DXF_TRY(w.write_i32(92, static_cast<std::int32_t>(v.third_option)));
  // Spreads the parts of the stamp over consecutive codes: the first part goes to 170, the second
  // to 171, the third to 172. A longer stamp would use further codes, so its length is part of the
  // layout.
  for (std::size_t i = 0; i < v.update_stamp.size(); ++i)
    DXF_TRY(w.write_i16(170 + static_cast<std::int32_t>(i), static_cast<std::int16_t>(v.update_stamp[i])));
  DXF_TRY(w.write_i32(93, static_cast<std::int32_t>(v.trailing_long)));
  DXF_TRY(w.write_string(304, v.trailing_text));
  // The number of custom entries comes before the opening strings of the map, not inside it.
  DXF_TRY(w.write_i32(94, wrapping_i32(v.custom_data.size())));
  DXF_TRY(w.write_string(305, "CUSTOMDATA"));
  // Begins the bracket that "DATAMAP_END" closes. Both ends are written without a condition, so a
  // link with no custom data still has 94 = 0, "CUSTOMDATA" and an empty bracket.
  DXF_TRY(w.write_string(1, "DATAMAP_BEGIN"));
  for (const o::DataLinkCustomData& c : v.custom_data) {
    DXF_TRY(w.write_handle(330, c.handle));
    // Code 304 has already been used for the trailing text. Inside the bracket it follows a 330
    // handle and is the text of that entry.
    DXF_TRY(w.write_string(304, c.text));
  }
  DXF_TRY(w.write_string(309, "DATAMAP_END"));
  return w.write_handle(360, v.final_handle);
}

// --- view representations ----------------------------------------------------------------------

WriteResult write_body(DxfSectionWriter& s, const o::ViewRepSourceManager& v) {
  DXF_TRY(s.w.write_bool(290, v.flag));
  DXF_TRY(s.w.write_handle(350, v.handle));
  return s.w.write_i32(90, v.value);
}

WriteResult write_body(DxfSectionWriter& s, const o::ViewRepStandard& v) {
  // The values are written bare, with no count ahead of them, so their number is not recorded in
  // the file.
  for (const std::int32_t x : v.values) DXF_TRY(s.w.write_i32(90, x));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::ViewRepOrientation& v) {
  // The first two vectors share code 10 and are told apart by order; only the third has a code of
  // its own.
  DXF_TRY(s.w.write_point3(10, v.first_vector));
  DXF_TRY(s.w.write_point3(10, v.second_vector));
  return s.w.write_point3(210, v.third_vector);
}

WriteResult write_body(DxfSectionWriter& s, const o::ViewRepSectionDefinition& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbViewRepSectionDefinition"));
  DXF_TRY(w.write_i32(90, v.first_value));
  DXF_TRY(w.write_double(40, v.real_value));
  DXF_TRY(w.write_i32(90, v.second_value));
  return w.write_i32(90, v.third_value);
}

WriteResult write_body(DxfSectionWriter& s, const o::ModelSpaceViewSelectionSet& v) {
  // Version and number of handles both use 90, in that order, as in the light list.
  DXF_TRY(s.w.write_i32(90, v.class_version));
  DXF_TRY(s.w.write_i32(90, wrapping_i32(v.handles.size())));
  for (const Handle h : v.handles) DXF_TRY(s.w.write_handle(330, h));
  return {};
}

// Writes the identifier in its usual parts: one 32-bit group, two 16-bit groups, then the
// remaining bytes one per group 280. The unsigned parts are reinterpreted as signed, so a `data1`
// of 0xFFFFFFFF reads -1 in the file with its bits intact. Used by both `ViewRep` and its
// model-space source.
WriteResult write_guid(DxfTextWriter& w, const o::ClassObjectGuid& g) {
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(g.data1)));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(g.data2)));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(g.data3)));
  for (const std::uint8_t b : g.data4) DXF_TRY(w.write_byte(280, b));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::ViewRepModelSpaceSource& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbViewRepModelSpaceSource"));
  DXF_TRY(w.write_bool(290, v.flag));
  // Neither the header values nor the view values carry a count. The 40 groups separate this run
  // of 90s from the two longs after them.
  for (const std::int32_t x : v.header_values) DXF_TRY(w.write_i32(90, x));
  for (const double x : v.view_values) DXF_TRY(w.write_double(40, x));
  DXF_TRY(w.write_i32(90, v.first_long));
  DXF_TRY(w.write_i32(90, v.second_long));
  // As in the light list, code 5 holds a stored reference here and not the handle of the record.
  DXF_TRY(w.write_handle(5, v.main_handle));
  DXF_TRY(write_guid(w, v.guid));
  DXF_TRY(w.write_handle(330, v.first_handle));
  DXF_TRY(w.write_handle(330, v.second_handle));
  DXF_TRY(w.write_i32(90, v.third_long));
  DXF_TRY(w.write_i32(90, v.fourth_long));
  return w.write_handle(350, v.last_handle);
}

// Writes one sketch of a view: two values, the counted references, then the geometry, whose shape
// depends on `geometry_kind`. It starts and ends without any bracket, so the number of groups has
// to follow from the counts and the kind.
WriteResult write_sketch(DxfTextWriter& w, const o::ViewRepSketch& k) {
  DXF_TRY(w.write_i32(90, k.first_value));
  DXF_TRY(w.write_i32(90, k.second_value));
  DXF_TRY(w.write_i32(90, wrapping_i32(k.references.size())));
  for (const o::ViewRepSketchReference& r : k.references) {
    DXF_TRY(w.write_handle(330, r.handle));
    DXF_TRY(w.write_bool(290, r.flag));
  }
  DXF_TRY(w.write_i32(90, k.third_value));
  DXF_TRY(w.write_bool(290, k.flag));
  // The kind is written before its data because it tells which groups come next. The closing flag
  // after the switch is common to all branches.
  switch (k.geometry_kind) {
    case 11:
      DXF_TRY(w.write_i32(90, k.geometry_kind));
      // Points and reals are written without counts, the points first. Their number is therefore
      // implied by the kind.
      for (const Vector3& p : k.points) DXF_TRY(w.write_point3(10, p));
      for (const double r : k.reals) DXF_TRY(w.write_double(40, r));
      break;
    case 19:
    case 23:
      DXF_TRY(w.write_i32(90, k.geometry_kind));
      for (const Vector3& p : k.points) DXF_TRY(w.write_point3(10, p));
      break;
    case 42: {
      // Kind 42 takes its data from `curve`; the `points` and `reals` used by the other kinds are
      // not written for it.
      const o::ViewRepSketchCurve& c = k.curve.value_or_empty();
      DXF_TRY(w.write_i32(90, k.geometry_kind));
      DXF_TRY(w.write_i16(70, c.curve_first_flag ? 1 : 0));
      DXF_TRY(w.write_i16(70, c.curve_second_flag ? 1 : 0));
      DXF_TRY(w.write_i32(90, c.degree));
      DXF_TRY(w.write_double(40, c.curve_real));
      // Knots first, then weights, with the same layout: length, two extra values, then the items.
      // The loop takes the addresses of the two lists, so neither is copied. Three knots give 90 =
      // 3, two more groups 90, and three groups 40.
      for (const auto* list : {&c.knots, &c.weights}) {
        DXF_TRY(w.write_i32(90, wrapping_i32(list->items.size())));
        DXF_TRY(w.write_i32(90, list->first_extra));
        DXF_TRY(w.write_i32(90, list->second_extra));
        for (const double r : list->items) DXF_TRY(w.write_double(40, r));
      }
      // Same layout as the knots and weights, but the items are points under code 10, which is why
      // this list stands outside the loop.
      DXF_TRY(w.write_i32(90, wrapping_i32(c.control_points.items.size())));
      DXF_TRY(w.write_i32(90, c.control_points.first_extra));
      DXF_TRY(w.write_i32(90, c.control_points.second_extra));
      for (const Vector3& p : c.control_points.items) DXF_TRY(w.write_point3(10, p));
      break;
    }
    // A kind without a case is written as 0 instead of its stored number, since no geometry
    // follows it. A kind of 30, for instance, gives 90 = 0 and then the closing flag.
    default: DXF_TRY(w.write_i32(90, 0)); break;
  }
  return w.write_bool(290, k.trailing_flag);
}

WriteResult write_body(DxfSectionWriter& s, const o::ViewRep& v) {
  DxfTextWriter& w = s.w;
  // The body is one long run of groups that repeats 90, 40, 160, 290 and 330 many times, with few
  // markers between them. Adding, dropping or moving a single write changes what the later values
  // of the same code mean.
  for (const std::int32_t x : v.header_values) DXF_TRY(w.write_i32(90, x));
  DXF_TRY(w.write_string(1, v.name));
  DXF_TRY(w.write_i32(90, v.header_pair[0]));
  DXF_TRY(w.write_i32(90, v.header_pair[1]));
  DXF_TRY(w.write_string(1, v.second_name));
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.first_id)));
  DXF_TRY(w.write_bool(290, v.first_flag));
  DXF_TRY(w.write_i32(90, v.middle_value));
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.second_id)));
  DXF_TRY(write_guid(w, v.guid));
  DXF_TRY(w.write_byte(280, v.byte_value));
  for (const double x : v.view_values) DXF_TRY(w.write_double(40, x));
  DXF_TRY(w.write_i32(90, v.post_view_value));
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.third_id)));
  DXF_TRY(w.write_i32(90, v.post_view_pair[0]));
  DXF_TRY(w.write_i32(90, v.post_view_pair[1]));
  // Each sketch is of variable length, so the count here and the layout in `write_sketch` together
  // decide where the handles below begin.
  DXF_TRY(w.write_i32(90, wrapping_i32(v.sketches.size())));
  for (const o::ViewRepSketch& k : v.sketches) DXF_TRY(write_sketch(w, k));
  // Codes by position in `v.handles`: the third handle goes out as 340, the fourth and fifth as
  // 360, the others as 330. In DXF these stand for hard pointer, hard owner and soft pointer. The
  // table is indexed without a check, so the list must not hold more than seven handles.
  constexpr std::int32_t kHandleCodes[7] = {330, 330, 340, 360, 360, 330, 330};
  for (std::size_t i = 0; i < v.handles.size(); ++i) DXF_TRY(w.write_handle(kHandleCodes[i], v.handles[i]));
  DXF_TRY(w.write_point2(10, v.raw_reals[0], v.raw_reals[1]));
  DXF_TRY(w.write_double(40, v.trailing_real));
  DXF_TRY(w.write_handle(340, v.eighth_handle));
  DXF_TRY(w.write_bool(290, v.second_flag));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.short_value)));
  DXF_TRY(w.write_handle(330, v.path_handles[0]));
  DXF_TRY(w.write_handle(330, v.path_handles[1]));
  DXF_TRY(w.write_i32(90, wrapping_i32(v.object_paths.size())));
  for (const o::ViewRepObjectPath& p : v.object_paths) {
    DXF_TRY(w.write_string(1, p.name));
    // Holds one less than the number of handles, though all handles are written after it: three
    // handles give 2, one gives 0. The test for an empty path also gives 0; without it the
    // unsigned `size() - 1` would wrap and be written as -1.
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(p.handles.empty() ? 0 : p.handles.size() - 1)));
    for (const Handle h : p.handles) DXF_TRY(w.write_handle(330, h));
  }
  // Tells whether the 360 handle follows. It is a 32-bit 1 or 0, unlike the block path further
  // down, whose presence is a bool under 290.
  DXF_TRY(w.write_i32(90, v.optional_handle ? 1 : 0));
  if (v.optional_handle) DXF_TRY(w.write_handle(360, *v.optional_handle));
  DXF_TRY(w.write_bool(290, v.third_flag));
  DXF_TRY(w.write_handle(330, v.eleventh_handle));
  DXF_TRY(w.write_i32(90, v.tail_first));
  DXF_TRY(w.write_i32(90, v.tail_second));
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.tail_first_id)));
  DXF_TRY(w.write_i32(90, v.tail_third));
  DXF_TRY(w.write_i32(90, v.tail_fourth));
  DXF_TRY(w.write_i64(160, static_cast<std::int64_t>(v.tail_second_id)));
  // Has to be written in both cases, as it decides whether the name, value and entries of the
  // block path come before the last handle.
  DXF_TRY(w.write_bool(290, v.block_path.has_value()));
  if (v.block_path) {
    DXF_TRY(w.write_string(1, v.block_path->name));
    DXF_TRY(w.write_i32(90, v.block_path->value));
    // The entries are counted under 91, since 90 has just been used for the path's own value.
    DXF_TRY(w.write_i32(91, wrapping_i32(v.block_path->entries.size())));
    for (const o::ViewRepBlockPathEntry& e : v.block_path->entries) {
      // The first byte goes to 281 and the second to 280, so the codes run downwards here.
      DXF_TRY(w.write_byte(281, e.first_byte));
      DXF_TRY(w.write_byte(280, e.second_byte));
      DXF_TRY(w.write_handle(332, e.handle));
    }
  }
  return w.write_handle(340, v.last_handle);
}

// --- sun and render ----------------------------------------------------------------------------

WriteResult write_body(DxfSectionWriter& s, const o::Sun& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_bool(290, v.is_on));
  DXF_TRY(w.write_aci_color(63, v.color));
  // Group 63 above is written in any case; a true colour is added in 421, and only from AC1018 on,
  // the release that brought true colour to DXF. For older targets only the 63 group describes the
  // colour.
  if (v.color.is_true_color() && s.at_least(DxfVersion::AC1018))
    DXF_TRY(w.write_i32(421, static_cast<std::int32_t>(v.color.true_color_value())));
  DXF_TRY(w.write_double(40, v.intensity));
  DXF_TRY(w.write_bool(291, v.has_shadow));
  DXF_TRY(w.write_i32(91, v.julian_day));
  DXF_TRY(w.write_i32(92, v.time));
  DXF_TRY(w.write_bool(292, v.daylight_saving));
  DXF_TRY(w.write_i32(70, static_cast<std::int32_t>(v.shadow_type)));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(v.shadow_map_size)));
  return w.write_byte(280, v.shadow_softness);
}

WriteResult write_body(DxfSectionWriter& s, const o::SunStudy& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_string(1, v.setup_name));
  DXF_TRY(w.write_string(2, v.description));
  DXF_TRY(w.write_i32(70, static_cast<std::int32_t>(v.output_type)));
  // The subset flag and the two sheet set names exist in the record only for output type 0. For
  // other types the stored values are not written.
  if (v.output_type == 0) {
    DXF_TRY(w.write_bool(290, v.use_subset));
    DXF_TRY(w.write_string(3, v.sheet_set_name));
    DXF_TRY(w.write_string(4, v.sheet_subset_name));
  }
  DXF_TRY(w.write_bool(291, v.select_dates_from_calendar));
  // Number of dates, each of which is a pair of groups 90: day, then milliseconds. Two dates give
  // 91 = 2 and four groups 90.
  DXF_TRY(w.write_i32(91, wrapping_i32(v.dates.size())));
  for (const o::SunStudyDate& d : v.dates) {
    DXF_TRY(w.write_i32(90, d.julian_day));
    DXF_TRY(w.write_i32(90, d.milliseconds));
  }
  DXF_TRY(w.write_bool(292, v.select_range_of_dates));
  // Start, end and interval depend on the flag just written, which lets a reader know whether to
  // expect 93 to 95.
  if (v.select_range_of_dates) {
    DXF_TRY(w.write_i32(93, v.start_time));
    DXF_TRY(w.write_i32(94, v.end_time));
    DXF_TRY(w.write_i32(95, v.interval));
  }
  // Code 91 a second time, now for the number of hours. The 292 flag, and the range if present,
  // stand between it and the dates.
  DXF_TRY(w.write_i32(91, wrapping_i32(v.hours.size())));
  for (const bool hour : v.hours) DXF_TRY(w.write_bool(290, hour));
  DXF_TRY(w.write_i32(74, static_cast<std::int32_t>(v.shade_plot_type)));
  DXF_TRY(w.write_i32(75, static_cast<std::int32_t>(v.views_per_page)));
  DXF_TRY(w.write_i32(76, static_cast<std::int32_t>(v.rows)));
  DXF_TRY(w.write_i32(77, static_cast<std::int32_t>(v.columns)));
  DXF_TRY(w.write_double(40, v.spacing));
  DXF_TRY(w.write_bool(293, v.lock_viewports));
  DXF_TRY(w.write_bool(294, v.label_viewports));
  DXF_TRY(w.write_handle(340, v.page_setup_wizard));
  DXF_TRY(w.write_handle(341, v.view));
  DXF_TRY(w.write_handle(342, v.visual_style));
  return w.write_handle(343, v.text_style);
}

// The stored version is the one of the release that holds it; R2013+ write one above, and the
// RapidRT kind of AC1027 one below.
WriteResult write_render_settings_common(DxfSectionWriter& s, const o::RenderSettingsCommon& c, bool predefined,
                                         bool release_shift) {
  DxfTextWriter& w = s.w;
  // The arithmetic is done unsigned so that stepping past either end of the range wraps instead of
  // being undefined behaviour.
  auto version = static_cast<std::uint32_t>(c.class_version);
  // With a stored version of 3, AC1024 gets 3 while AC1027 and AC1032 get 4.
  if (!release_shift && s.at_least(DxfVersion::AC1027)) version += 1u;
  // The test is for equality: with `release_shift` set, a stored 3 is written as 2 for AC1027 but
  // stays 3 for AC1032. The two conditions exclude each other, so at most one step is taken.
  if (release_shift && s.version == DxfVersion::AC1027) version -= 1u;
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(version)));
  DXF_TRY(w.write_string(1, c.name));
  // Four flags in a row under 290, known by order: fog, fog background, back faces, environment
  // image.
  DXF_TRY(w.write_bool(290, c.fog_enabled));
  DXF_TRY(w.write_bool(290, c.fog_background_enabled));
  DXF_TRY(w.write_bool(290, c.backfaces_enabled));
  DXF_TRY(w.write_bool(290, c.environment_image_enabled));
  DXF_TRY(w.write_string(1, c.environment_image_file));
  DXF_TRY(w.write_string(1, c.description));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(c.display_index)));
  // Present only when the caller asks for it and the target is AC1027 or later. The two derived
  // kinds pass false, so their own marker comes straight after the display index.
  if (predefined && s.at_least(DxfVersion::AC1027)) DXF_TRY(w.write_bool(290, c.has_predefined));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::RenderSettings& v) {
  // The only caller that asks for the predefined flag. The record has nothing beyond the common
  // part.
  return write_render_settings_common(s, v.common, true, false);
}

WriteResult write_body(DxfSectionWriter& s, const o::MentalRayRenderSettings& v) {
  DxfTextWriter& w = s.w;
  // The common part has to be complete before the second marker. Its version is raised by one for
  // AC1027 and later, while `mr_class_version` below is written as stored.
  DXF_TRY(write_render_settings_common(s, v.common, false, false));
  DXF_TRY(w.write_string(100, "AcDbMentalRayRenderSettings"));
  DXF_TRY(w.write_i32(90, v.mr_class_version));
  DXF_TRY(w.write_i32(90, v.min_samples));
  DXF_TRY(w.write_i32(90, v.max_samples));
  DXF_TRY(w.write_i16(70, v.sampling_filter_type));
  DXF_TRY(w.write_double(40, v.filter_width));
  DXF_TRY(w.write_double(40, v.filter_height));
  // Contrast in the order red, green, blue, alpha. These follow the two filter sizes under the
  // same code 40, so the six reals form one positional run.
  DXF_TRY(w.write_double(40, v.contrast_red));
  DXF_TRY(w.write_double(40, v.contrast_green));
  DXF_TRY(w.write_double(40, v.contrast_blue));
  DXF_TRY(w.write_double(40, v.contrast_alpha));
  DXF_TRY(w.write_i16(70, v.shadow_mode));
  DXF_TRY(w.write_bool(290, v.map_shadows));
  DXF_TRY(w.write_bool(290, v.ray_tracing));
  DXF_TRY(w.write_i32(90, v.trace_depth_reflection));
  DXF_TRY(w.write_i32(90, v.trace_depth_refraction));
  DXF_TRY(w.write_i32(90, v.trace_depth_max));
  DXF_TRY(w.write_bool(290, v.global_illumination));
  DXF_TRY(w.write_i32(90, v.gi_sample_count));
  // The enabling flag precedes its radius, but the radius is written even when the flag is off,
  // which keeps the number of groups constant.
  DXF_TRY(w.write_bool(290, v.gi_sample_radius_enabled));
  DXF_TRY(w.write_double(40, v.gi_sample_radius));
  DXF_TRY(w.write_i32(90, v.gi_photons_per_light));
  DXF_TRY(w.write_i32(90, v.photon_trace_depth_reflection));
  DXF_TRY(w.write_i32(90, v.photon_trace_depth_refraction));
  DXF_TRY(w.write_i32(90, v.photon_trace_depth_max));
  DXF_TRY(w.write_bool(290, v.final_gathering));
  DXF_TRY(w.write_i32(90, v.fg_ray_count));
  DXF_TRY(w.write_bool(290, v.fg_min_radius_enabled));
  DXF_TRY(w.write_bool(290, v.fg_max_radius_enabled));
  DXF_TRY(w.write_bool(290, v.fg_radius_in_pixels));
  DXF_TRY(w.write_double(40, v.fg_min_radius));
  DXF_TRY(w.write_double(40, v.fg_max_radius));
  DXF_TRY(w.write_double(40, v.light_luminance_scale));
  DXF_TRY(w.write_i16(70, v.diagnostics_mode));
  DXF_TRY(w.write_i16(70, v.diagnostics_grid_mode));
  DXF_TRY(w.write_double(40, v.diagnostics_grid_float));
  DXF_TRY(w.write_i16(70, v.diagnostics_photon_mode));
  DXF_TRY(w.write_i16(70, v.diagnostics_bsp_mode));
  DXF_TRY(w.write_bool(290, v.export_mi_enabled));
  DXF_TRY(w.write_string(1, v.mi_file_name));
  DXF_TRY(w.write_i32(90, v.tile_size));
  DXF_TRY(w.write_i16(70, v.tile_order));
  DXF_TRY(w.write_i32(90, v.memory_limit));
  DXF_TRY(w.write_bool(290, v.diagnostics_samples_mode));
  return w.write_double(40, v.energy_multiplier);
}

WriteResult write_body(DxfSectionWriter& s, const o::RapidRtRenderSettings& v) {
  DxfTextWriter& w = s.w;
  // Passes true for `release_shift`, so the version follows the AC1027 rule and not the general
  // raise, and false for the predefined flag.
  DXF_TRY(write_render_settings_common(s, v.common, false, true));
  DXF_TRY(w.write_string(100, "AcDbRapidRTRenderSettings"));
  DXF_TRY(w.write_i32(90, v.rapidrt_class_version));
  // Written through the 32-bit call although the code is 70; the lighting model and the filter
  // type below are handled in the same way.
  DXF_TRY(w.write_i32(70, v.render_target));
  DXF_TRY(w.write_i32(90, v.render_level));
  DXF_TRY(w.write_i32(90, v.render_time_limit));
  DXF_TRY(w.write_i32(70, v.lighting_model));
  DXF_TRY(w.write_i32(70, v.filter_type));
  DXF_TRY(w.write_double(40, v.filter_width));
  DXF_TRY(w.write_double(40, v.filter_height));
  return w.write_bool(290, v.trailing_flag);
}

WriteResult write_body(DxfSectionWriter& s, const o::RenderEnvironment& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_bool(290, v.fog_enabled));
  DXF_TRY(w.write_bool(290, v.fog_background_enabled));
  // The fog colour is split into three byte groups under one code, in the order red, green, blue.
  DXF_TRY(w.write_byte(280, v.fog_color_red));
  DXF_TRY(w.write_byte(280, v.fog_color_green));
  DXF_TRY(w.write_byte(280, v.fog_color_blue));
  DXF_TRY(w.write_double(40, v.fog_density_near));
  DXF_TRY(w.write_double(40, v.fog_density_far));
  DXF_TRY(w.write_double(40, v.fog_distance_near));
  DXF_TRY(w.write_double(40, v.fog_distance_far));
  DXF_TRY(w.write_bool(290, v.environment_image_enabled));
  return w.write_string(1, v.environment_image_file);
}

WriteResult write_body(DxfSectionWriter& s, const o::RenderGlobal& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_i32(90, v.procedure));
  DXF_TRY(w.write_i32(90, v.destination));
  DXF_TRY(w.write_bool(290, v.save_enabled));
  DXF_TRY(w.write_string(1, v.save_file_name));
  DXF_TRY(w.write_i32(90, v.image_width));
  DXF_TRY(w.write_i32(90, v.image_height));
  DXF_TRY(w.write_bool(290, v.predefined_presets_first));
  return w.write_bool(290, v.high_info_level);
}

WriteResult write_body(DxfSectionWriter& s, const o::RenderEntry& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_string(1, v.image_file_name));
  DXF_TRY(w.write_string(1, v.preset_name));
  DXF_TRY(w.write_string(1, v.view_name));
  DXF_TRY(w.write_i32(90, v.width));
  DXF_TRY(w.write_i32(90, v.height));
  // The two stamps go out back to back, one 16-bit group per part and no count. Both use 70, so
  // the start has to come first and the lengths must stay as they are.
  for (const std::int16_t x : v.start_stamp) DXF_TRY(w.write_i16(70, x));
  for (const std::int16_t x : v.end_stamp) DXF_TRY(w.write_i16(70, x));
  DXF_TRY(w.write_double(40, v.render_time));
  // The order in the braces is the order in the file. The loop deduces one element type from the
  // list, so giving one of these fields another type would stop it from compiling.
  for (const std::int32_t x : {v.memory_amount, v.material_count, v.light_count, v.triangle_count, v.display_index})
    DXF_TRY(w.write_i32(90, x));
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::GradientBackground& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  // The top colour shares code 90 with the class version and is known as the second of the two;
  // the other colours have codes of their own.
  DXF_TRY(w.write_i32(90, v.color_top));
  DXF_TRY(w.write_i32(91, v.color_middle));
  DXF_TRY(w.write_i32(92, v.color_bottom));
  DXF_TRY(w.write_double(140, v.horizon));
  DXF_TRY(w.write_double(141, v.height));
  return w.write_double(142, v.rotation);
}

WriteResult write_body(DxfSectionWriter& s, const o::GroundPlaneBackground& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  // Second group 90, the first of six colours that run on through 91 to 95.
  DXF_TRY(w.write_i32(90, v.color_sky_zenith));
  DXF_TRY(w.write_i32(91, v.color_sky_horizon));
  DXF_TRY(w.write_i32(92, v.color_underground_horizon));
  DXF_TRY(w.write_i32(93, v.color_underground_azimuth));
  DXF_TRY(w.write_i32(94, v.color_near));
  return w.write_i32(95, v.color_far);
}

WriteResult write_body(DxfSectionWriter& s, const o::RapidRtRenderEnvironment& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_bool(290, v.enabled));
  DXF_TRY(w.write_string(1, v.image_file_name));
  DXF_TRY(w.write_double(40, v.rotation));
  DXF_TRY(w.write_bool(290, v.display_image));
  return w.write_handle(340, v.secondary_background);
}

WriteResult write_body(DxfSectionWriter& s, const o::ImageBackground& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, v.class_version));
  DXF_TRY(w.write_string(300, v.file_name));
  DXF_TRY(w.write_bool(290, v.fit_to_screen));
  DXF_TRY(w.write_bool(291, v.maintain_aspect_ratio));
  DXF_TRY(w.write_bool(292, v.use_tiling));
  // Offset and scale are written as four single reals under 140 to 143, not as points.
  DXF_TRY(w.write_double(140, v.offset.x));
  DXF_TRY(w.write_double(141, v.offset.y));
  DXF_TRY(w.write_double(142, v.scale.x));
  return w.write_double(143, v.scale.y);
}

WriteResult write_body(DxfSectionWriter& s, const o::SkylightBackground& v) {
  DXF_TRY(s.w.write_i32(90, v.class_version));
  return s.w.write_handle(340, v.sun);
}

WriteResult write_body(DxfSectionWriter& s, const o::SolidBackground& v) {
  // The version comes first; the colour after it has the same code.
  DXF_TRY(s.w.write_i32(90, v.class_version));
  return s.w.write_i32(90, v.color);
}

// --- view styles -------------------------------------------------------------------------------

WriteResult write_model_doc_head(DxfSectionWriter& s, const o::ModelDocViewStyle& h) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(h.mdoc_class_version)));
  DXF_TRY(w.write_string(3, h.description));
  DXF_TRY(w.write_bool(290, h.modified_for_recent));
  // Only AC1032 gets these two groups. An empty display name is replaced by the description, so a
  // style described as "Metric" with no display name writes "Metric" in both 3 and 300.
  if (s.version == DxfVersion::AC1032) {
    DXF_TRY(w.write_string(300, h.display_name.empty() ? h.description : h.display_name));
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(h.view_style_flags)));
  }
  return {};
}

WriteResult write_body(DxfSectionWriter& s, const o::DetailViewStyle& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_model_doc_head(s, v.head));
  DXF_TRY(w.write_string(100, "AcDbDetailViewStyle"));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.class_version)));
  // The 71 groups are fixed numbers, not stored values. They split the body into numbered parts, 0
  // to 4: flags, identifier and arrow, boundary, view label, connection and border lines. Codes
  // 340, 62, 40 and 90 recur in these parts, so a field has to stay behind its own number.
  DXF_TRY(w.write_i16(71, 0));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.flags)));
  DXF_TRY(w.write_i16(71, 1));
  DXF_TRY(w.write_handle(340, v.identifier_text_style));
  DXF_TRY(w.write_aci_color(62, v.identifier_color));
  DXF_TRY(w.write_double(40, v.identifier_height));
  DXF_TRY(w.write_handle(340, v.arrow_symbol));
  DXF_TRY(w.write_aci_color(62, v.arrow_symbol_color));
  DXF_TRY(w.write_double(40, v.arrow_symbol_size));
  DXF_TRY(w.write_string(300, v.identifier_exclude_characters));
  DXF_TRY(w.write_double(40, v.identifier_offset));
  DXF_TRY(w.write_byte(280, v.identifier_placement));
  DXF_TRY(w.write_i16(71, 2));
  DXF_TRY(w.write_handle(340, v.boundary_linetype));
  DXF_TRY(w.write_i32(90, v.boundary_line_weight));
  DXF_TRY(w.write_aci_color(62, v.boundary_line_color));
  DXF_TRY(w.write_i16(71, 3));
  DXF_TRY(w.write_handle(340, v.view_label_text_style));
  DXF_TRY(w.write_aci_color(62, v.view_label_text_color));
  DXF_TRY(w.write_double(40, v.view_label_text_height));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.view_label_attachment)));
  DXF_TRY(w.write_double(40, v.view_label_offset));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.view_label_alignment)));
  DXF_TRY(w.write_string(300, v.view_label_pattern));
  DXF_TRY(w.write_i16(71, 4));
  DXF_TRY(w.write_handle(340, v.connection_linetype));
  DXF_TRY(w.write_i32(90, v.connection_line_weight));
  DXF_TRY(w.write_aci_color(62, v.connection_line_color));
  // Still part 4: the border line repeats the linetype, weight and colour of the connection line
  // and is told from it by coming second.
  DXF_TRY(w.write_handle(340, v.border_linetype));
  DXF_TRY(w.write_i32(90, v.border_line_weight));
  DXF_TRY(w.write_aci_color(62, v.border_line_color));
  return w.write_byte(280, v.model_edge);
}

WriteResult write_body(DxfSectionWriter& s, const o::SectionViewStyle& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_model_doc_head(s, v.head));
  DXF_TRY(w.write_string(100, "AcDbSectionViewStyle"));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.class_version)));
  // Numbered parts as in the detail style, but with other contents: 2 holds the plane and bend
  // lines, 4 the hatch.
  DXF_TRY(w.write_i16(71, 0));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.flags)));
  DXF_TRY(w.write_i16(71, 1));
  DXF_TRY(w.write_handle(340, v.identifier_text_style));
  DXF_TRY(w.write_aci_color(62, v.identifier_color));
  DXF_TRY(w.write_double(40, v.identifier_height));
  // Start symbol before end symbol. They share code 340 with the text style above, and a single
  // colour and size follow for both.
  DXF_TRY(w.write_handle(340, v.arrow_start_symbol));
  DXF_TRY(w.write_handle(340, v.arrow_end_symbol));
  DXF_TRY(w.write_aci_color(62, v.arrow_symbol_color));
  DXF_TRY(w.write_double(40, v.arrow_symbol_size));
  DXF_TRY(w.write_string(300, v.identifier_exclude_characters));
  DXF_TRY(w.write_double(40, v.arrow_symbol_extension_length));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.first_extra_long)));   // identifier position
  DXF_TRY(w.write_double(40, v.first_extra_real));                         // identifier offset
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.second_extra_long)));  // arrow position
  DXF_TRY(w.write_i16(71, 2));
  DXF_TRY(w.write_handle(340, v.plane_linetype));
  DXF_TRY(w.write_i32(90, v.plane_line_weight));
  DXF_TRY(w.write_aci_color(62, v.plane_line_color));
  DXF_TRY(w.write_handle(340, v.bend_linetype));
  DXF_TRY(w.write_i32(90, v.bend_line_weight));
  DXF_TRY(w.write_aci_color(62, v.bend_line_color));
  // Three lengths under code 40 close this part: bend line, overshoot of the end line, and the
  // length of the end line.
  DXF_TRY(w.write_double(40, v.bend_line_length));
  DXF_TRY(w.write_double(40, v.end_line_overshoot));
  DXF_TRY(w.write_double(40, v.second_extra_real));  // end line length
  DXF_TRY(w.write_i16(71, 3));
  DXF_TRY(w.write_handle(340, v.view_label_text_style));
  DXF_TRY(w.write_aci_color(62, v.view_label_text_color));
  DXF_TRY(w.write_double(40, v.view_label_text_height));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.view_label_attachment)));
  DXF_TRY(w.write_double(40, v.view_label_offset));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(v.view_label_alignment)));
  DXF_TRY(w.write_string(300, v.view_label_pattern));
  DXF_TRY(w.write_i16(71, 4));
  DXF_TRY(w.write_aci_color(62, v.hatch_color));
  DXF_TRY(w.write_aci_color(62, v.hatch_background_color));
  DXF_TRY(w.write_string(300, v.hatch_pattern));
  DXF_TRY(w.write_double(40, v.hatch_scale));
  DXF_TRY(w.write_i32(90, v.hatch_transparency));
  DXF_TRY(w.write_bool(290, v.first_flag));
  DXF_TRY(w.write_bool(290, v.second_flag));
  // The angles are the only list of variable length in this style, hence the count; without angles
  // the record ends with 0.
  DXF_TRY(w.write_i32(90, wrapping_i32(v.hatch_angles.size())));
  for (const double a : v.hatch_angles) DXF_TRY(w.write_double(40, a));
  return {};
}

}  // namespace

// Writes the record name and object data, then the marker if there is one. An empty marker is
// skipped, because an empty group 100 would open a subclass part without a name.
WriteResult write_class_object_head(DxfTextWriter& w, const objects::ClassObject& obj, std::string_view marker) {
  DXF_TRY(write_own_object_head(w, obj.data.dxf_name(), obj));
  if (!marker.empty()) DXF_TRY(w.write_string(100, marker));
  return {};
}

// `written` reports whether the object has a record, not whether writing succeeded. It is false
// for an empty variant and for a table that fails validation, both of which return success. If a
// body fails midway it stays true, so the caller has to look at the result too.
WriteResult write_class_object(DxfSectionWriter& s, const objects::ClassObject& obj, bool& written) {
  written = !std::holds_alternative<std::monostate>(obj.data.value);
  return std::visit(
      [&]<typename T>(const T& kind) -> WriteResult {
        // Has to be decided at compile time: `std::monostate` has neither a marker nor a body, so
        // the other branch would not compile for it.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else {
          // A table that fails validation is left out and noted, and the section goes on.
          if constexpr (std::is_same_v<T, o::DataTable>) {
            // Runs before the head is written, so a rejected table leaves no partial record in the
            // output.
            if (auto valid = kind.validate(); !valid) {
              // The note keeps the handle, the kind, a copy of the record name and the text of the
              // validation error. It is the only trace of the table, as the function goes on to
              // return success.
              s.left_out_objects.push_back({obj.handle, static_cast<std::uint8_t>(obj.kind()), std::string(obj.data.dxf_name()),
                                           valid.error().text()});
              written = false;
              return {};
            }
          }
          DXF_TRY(write_class_object_head(s.w, obj, marker_of(kind)));
          return write_body(s, kind);
        }
      },
      obj.data.value);
}

}  // namespace drevanto::io::dxf::writer
