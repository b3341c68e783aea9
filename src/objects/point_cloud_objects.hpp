/*
 * Models each record as a plain value with defaults, memberwise comparison and its class name in
 * kDxfName. The plain and EX definitions store the same fields but are separate types, as are
 * their reactors, so overloads can tell them apart and a value of one does not compare with the
 * other. Lists compare in order and reals exactly.
 */
#pragma once
// Point-cloud definitions, their reactors and colour maps, and coordination-model definitions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "types/geometry.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// The fields common to both definition kinds, held as a member so that a change here reaches both.
// The wrapper supplies the class name.
struct PointCloudDefBody {
  std::int32_t class_version = 0;
  std::string source_file_name;
  bool valid = false;
  // 64 bits wide, since a 32-bit count would wrap at 4,294,967,296 points.
  std::uint64_t point_count = 0;
  Vector3 extents_min;
  Vector3 extents_max;
  friend bool operator==(const PointCloudDefBody&, const PointCloudDefBody&) = default;
};

struct PointCloudDef {
  static constexpr std::string_view kDxfName = "ACDBPOINTCLOUDDEF";
  PointCloudDefBody body;
  friend bool operator==(const PointCloudDef&, const PointCloudDef&) = default;
};

struct PointCloudDefEx {
  static constexpr std::string_view kDxfName = "ACDBPOINTCLOUDDEF_EX";
  PointCloudDefBody body;
  friend bool operator==(const PointCloudDefEx&, const PointCloudDefEx&) = default;
};

struct PointCloudDefReactor {
  static constexpr std::string_view kDxfName = "ACDBPOINTCLOUDDEF_REACTOR";
  std::int32_t class_version = 0;
  friend bool operator==(const PointCloudDefReactor&, const PointCloudDefReactor&) = default;
};

struct PointCloudDefReactorEx {
  static constexpr std::string_view kDxfName = "ACDBPOINTCLOUDDEF_REACTOR_EX";
  std::int32_t class_version = 0;
  friend bool operator==(const PointCloudDefReactorEx&, const PointCloudDefReactorEx&) = default;
};

struct PointCloudRampColor {
  std::uint32_t color = 0;  // the raw stored value
  bool flag = false;
  friend bool operator==(const PointCloudRampColor&, const PointCloudRampColor&) = default;
};

// A colour map may hold thousands of ramps, each read from a few bits: the names are shared ones.
struct PointCloudColorRamp {
  SharedName name;
  std::uint16_t ramp_value = 0;
  std::vector<PointCloudRampColor> colors;
  SharedName trailing_name;
  friend bool operator==(const PointCloudColorRamp&, const PointCloudColorRamp&) = default;
};

struct PointCloudColorMap {
  static constexpr std::string_view kDxfName = "ACDBPOINTCLOUDCOLORMAP";
  std::uint16_t class_version = 0;
  std::string default_intensity_scheme;
  std::string default_elevation_scheme;
  std::string default_class_scheme;
  std::vector<PointCloudColorRamp> color_ramps;
  // Has the same element type as color_ramps: the list a ramp sits in is what tells its role, so
  // keep the two apart when copying or merging.
  std::vector<PointCloudColorRamp> classification_ramps;
  friend bool operator==(const PointCloudColorMap&, const PointCloudColorMap&) = default;
};

// Also the COORDINATION_MODEL_DEFINITION class, which is stored alike.
struct NavisworksModelDef {
  // One name for two classes: a value of this type does not record which of them it came from, so
  // that has to be known elsewhere.
  static constexpr std::string_view kDxfName = "NAVISWORKSMODELDEF";
  std::uint16_t flags = 0;
  std::string path;
  bool status = false;
  Vector3 extents_min;
  Vector3 extents_max;
  bool host_drawing_visible = false;
  friend bool operator==(const NavisworksModelDef&, const NavisworksModelDef&) = default;
};

}  // namespace drevanto::objects
