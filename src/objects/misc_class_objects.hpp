/*
 * Models each record as a plain value: public fields with defaults, a memberwise comparison and,
 * for a record of its own, the class name in kDxfName. The types have no common base, so code
 * picks a kind by its static type, not through kind(). Entry structs sit in their record's vectors
 * and carry no class name. Lists compare in order and reals exactly, so reordered entries make two
 * records differ, and a NaN makes a record unequal to its own copy.
 */
#pragma once
// The smaller class objects: layer filters, indexes, light lists, animation paths, device
// properties, context-data managers, subentity managers, geomap images, the ACME housekeeping
// records and section settings.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// The index kind with a timestamp (a day number and milliseconds within it).
struct SpatialIndex {
  // SpatialIndexPlain has the same name, so the name alone does not choose between the two types;
  // the presence of a timestamp does.
  static constexpr std::string_view kDxfName = "SPATIAL_INDEX";
  std::int32_t timestamp_day = 0;
  std::int32_t timestamp_milliseconds = 0;
  // The braces zero the array; without them a default-built index would hold indeterminate reals.
  std::array<double, 6> reals{};  // the six 40 groups after AcDbSpatialIndex
  std::vector<Handle> handles;    // 90 count, 330 each
  friend bool operator==(const SpatialIndex&, const SpatialIndex&) = default;
};

// The index kind without a timestamp; written as a bare head.
struct SpatialIndexPlain {
  static constexpr std::string_view kDxfName = "SPATIAL_INDEX";
  // There are no fields to compare, so two of these are equal whatever records they came from.
  friend bool operator==(const SpatialIndexPlain&, const SpatialIndexPlain&) = default;
};

struct LayerFilter {
  static constexpr std::string_view kDxfName = "LAYERFILTER";
  // Shared names: a filter may list thousands of layers, each name read from a few bits.
  std::vector<SharedName> names;
  friend bool operator==(const LayerFilter&, const LayerFilter&) = default;
};

struct PartialViewingIndexEntry {
  Vector3 extents_min;
  Vector3 extents_max;
  Handle handle = 0;
  friend bool operator==(const PartialViewingIndexEntry&, const PartialViewingIndexEntry&) = default;
};

struct PartialViewingIndex {
  static constexpr std::string_view kDxfName = "PARTIAL_VIEWING_INDEX";
  bool first_flag = false;
  std::vector<PartialViewingIndexEntry> entries;
  friend bool operator==(const PartialViewingIndex&, const PartialViewingIndex&) = default;
};

struct SectionManager {
  static constexpr std::string_view kDxfName = "SECTION_MANAGER";
  bool requires_full_update = false;
  std::vector<Handle> sections;
  friend bool operator==(const SectionManager&, const SectionManager&) = default;
};

// Shared names: a setting of empty names and zeros is a few bytes, and a section may list
// millions of them.
struct SectionGeometrySettings {
  std::uint32_t section_type = 0;
  std::uint32_t geometry = 0;
  std::uint32_t flags = 0;
  Color color;
  SharedName layer;
  SharedName linetype;
  double linetype_scale = 0.0;
  SharedName plot_style;
  std::int32_t line_weight = 0;
  std::uint16_t face_transparency = 0;
  std::uint16_t edge_transparency = 0;
  std::uint16_t hatch_pattern_type = 0;
  SharedName hatch_pattern_name;
  double hatch_angle = 0.0;
  double hatch_scale = 0.0;
  double hatch_spacing = 0.0;
  friend bool operator==(const SectionGeometrySettings&, const SectionGeometrySettings&) = default;
};
// Twelve words of eight bytes make the 96: at that size a million settings take 96 MB, and each
// further word adds 8 MB. A new field, or a std::string in place of a SharedName, can stop the
// build here.
static_assert(sizeof(SectionGeometrySettings) <= 96, "a geometry setting stays a dozen words");

struct SectionTypeSettings {
  // The entries of geometry_settings carry a section_type too, and nothing in this struct ties
  // them to this one, so code that changes the type has to consider both.
  std::uint32_t section_type = 0;
  std::uint32_t generation_options = 0;
  std::vector<Handle> source_objects;
  Handle destination_block = 0;
  std::string destination_file;
  std::vector<SectionGeometrySettings> geometry_settings;
  friend bool operator==(const SectionTypeSettings&, const SectionTypeSettings&) = default;
};

struct SectionSettings {
  static constexpr std::string_view kDxfName = "SECTION_SETTINGS";
  // A bound for code that handles the count; the vector itself takes more. Being signed, it
  // compares directly with a signed count, where -1 stays below 4, while type_settings.size() is
  // unsigned and needs a cast first.
  static constexpr std::int64_t kMaxTypeSettings = 4;
  std::uint32_t current_section_type = 0;
  std::vector<SectionTypeSettings> type_settings;
  friend bool operator==(const SectionSettings&, const SectionSettings&) = default;
};

struct LightListEntry {
  Handle light = 0;
  std::string name;
  friend bool operator==(const LightListEntry&, const LightListEntry&) = default;
};

struct LightList {
  static constexpr std::string_view kDxfName = "LIGHTLIST";
  std::int32_t class_version = 0;
  std::vector<LightListEntry> lights;
  friend bool operator==(const LightList&, const LightList&) = default;
};

struct MotionPath {
  static constexpr std::string_view kDxfName = "ACDBMOTIONPATH";
  std::int32_t class_version = 0;
  Handle camera_path = 0;
  Handle target_path = 0;
  Handle view_table_record = 0;
  // Sixteen bits: 65535 is the largest count, and 65536 assigned here would become 0.
  std::uint16_t frames = 0;
  std::uint16_t frame_rate = 0;
  bool corner_deceleration = false;
  friend bool operator==(const MotionPath&, const MotionPath&) = default;
};

struct CurvePath {
  static constexpr std::string_view kDxfName = "ACDBCURVEPATH";
  std::int32_t class_version = 0;
  Handle entity = 0;
  friend bool operator==(const CurvePath&, const CurvePath&) = default;
};

struct PointPath {
  static constexpr std::string_view kDxfName = "ACDBPOINTPATH";
  // Sixteen bits wide, unlike the 32-bit versions of the motion and curve paths, so shared code
  // must take the width from each type.
  std::uint16_t class_version = 0;
  Vector3 point;
  friend bool operator==(const PointPath&, const PointPath&) = default;
};

struct TvDeviceProperties {
  static constexpr std::string_view kDxfName = "TVDEVICEPROPERTIES";
  std::uint32_t first_long = 0;
  std::uint16_t short_value = 0;
  std::uint32_t second_long = 0;
  std::uint64_t first_id = 0;
  std::uint64_t second_id = 0;
  std::uint64_t third_id = 0;
  std::uint32_t third_long = 0;
  double first_real = 0.0;
  double second_real = 0.0;
  friend bool operator==(const TvDeviceProperties&, const TvDeviceProperties&) = default;
};

struct ContextDataEntry {
  Handle handle = 0;
  std::string name;
  friend bool operator==(const ContextDataEntry&, const ContextDataEntry&) = default;
};

struct ContextDataSubManager {
  Handle handle = 0;
  std::vector<ContextDataEntry> entries;
  friend bool operator==(const ContextDataSubManager&, const ContextDataSubManager&) = default;
};

// The top of a three-level tree: the manager lists sub-managers, each with its own handle, and
// these list named entries. The levels are vectors, not maps, so order and repeated names survive,
// and finding a name takes a linear search.
struct ContextDataManager {
  static constexpr std::string_view kDxfName = "CONTEXTDATAMANAGER";
  Handle first_handle = 0;
  std::vector<ContextDataSubManager> sub_managers;
  friend bool operator==(const ContextDataManager&, const ContextDataManager&) = default;
};

struct PersSubentManager {
  static constexpr std::string_view kDxfName = "ACDBPERSSUBENTMANAGER";
  std::array<std::uint32_t, 5> header_values{};
  std::vector<std::int32_t> first_values;
  // Has its own length: nothing ties it to first_values, so bound each list by its own size.
  std::vector<std::int32_t> second_values;
  friend bool operator==(const PersSubentManager&, const PersSubentManager&) = default;
};

struct GeomapImage {
  static constexpr std::string_view kDxfName = "GEOMAPIMAGE";
  std::int32_t class_version = 0;
  Vector3 position;
  Vector2 size;
  std::uint16_t resolution = 0;
  bool display_flag = false;
  // One byte each for brightness, contrast and fade: 0 to 255 fits, and 300 would be stored as 44.
  std::uint8_t brightness = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  friend bool operator==(const GeomapImage&, const GeomapImage&) = default;
};

// Like Scope and StateManager, this holds just a version. Separate types keep the three apart, and
// values of different kinds do not compare.
struct CommandHistory {
  static constexpr std::string_view kDxfName = "ACMECOMMANDHISTORY";
  std::uint16_t class_version = 0;
  friend bool operator==(const CommandHistory&, const CommandHistory&) = default;
};

struct Scope {
  static constexpr std::string_view kDxfName = "ACMESCOPE";
  std::uint16_t class_version = 0;
  friend bool operator==(const Scope&, const Scope&) = default;
};

struct StateManager {
  static constexpr std::string_view kDxfName = "ACMESTATEMGR";
  std::uint16_t class_version = 0;
  friend bool operator==(const StateManager&, const StateManager&) = default;
};

}  // namespace drevanto::objects
