#pragma once
// Visual styles, materials, geodata and spatial filters: the rendering and placement objects.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "objects/object.hpp"
#include "types/color.hpp"
#include "types/geometry.hpp"
#include "types/heap_optional.hpp"
#include "types/shared_name.hpp"

namespace drevanto::objects {

// --- visual style -----------------------------------------------------------------------------

// One typed setting of a visual style with its operation flag (group 176).
struct VisualStyleProperty {
  enum class Kind : std::uint8_t { Int16 = 0, Int32 = 1, Real = 2, Bool = 3, Colour = 4, Text = 5 };
  std::variant<std::int16_t, std::int32_t, double, bool, Color, std::string> value = std::int32_t{0};
  std::uint16_t flag = 1;

  Kind kind() const { return static_cast<Kind>(value.index()); }
  static VisualStyleProperty int16(std::int16_t v, std::uint16_t f = 1) { return {v, f}; }
  static VisualStyleProperty int32(std::int32_t v, std::uint16_t f = 1) { return {v, f}; }
  static VisualStyleProperty real(double v, std::uint16_t f = 1) { return {v, f}; }
  static VisualStyleProperty boolean(bool v, std::uint16_t f = 1) { return {v, f}; }
  static VisualStyleProperty colour(Color v, std::uint16_t f = 1) { return {v, f}; }
  static VisualStyleProperty text(std::string v, std::uint16_t f = 1) { return {std::move(v), f}; }
  friend bool operator==(const VisualStyleProperty&, const VisualStyleProperty&) = default;
};

struct VisualStyle final : ObjectKind<VisualStyle, ObjectType::VisualStyle> {
  std::string description;  // 2: the style's name
  std::int32_t style_type = 0;  // 70
  std::int16_t face_lighting_model = 0;
  std::int16_t face_lighting_quality = 0;
  std::int16_t face_color_mode = 0;
  std::uint32_t face_modifier = 0;
  std::uint32_t edge_model = 0;
  std::uint32_t edge_style = 0;
  std::int16_t ext_lighting_model = 2;  // 177
  bool internal_only = false;           // 291
  // As read: 23 records of the older DWG layout (the older DXF list but its last record), 24 of
  // the older DXF layout, 28 or 58.
  std::vector<VisualStyleProperty> properties;

  // The 28 records written for release 2010 (and first from 2013 on).
  std::vector<VisualStyleProperty> core_properties() const;
  // The 24 records written before release 2010.
  std::vector<VisualStyleProperty> legacy_properties() const;
  // The 30 records that follow the core ones from release 2013 on.
  std::vector<VisualStyleProperty> extended_properties() const;
};

// --- material ---------------------------------------------------------------------------------

struct MaterialColor {
  std::uint8_t method = 0;  // 1: the value is an explicit colour
  double factor = 1.0;
  std::optional<std::uint32_t> value;
  friend bool operator==(const MaterialColor&, const MaterialColor&) = default;
};

struct MaterialTexture;

// The members a texture holds only for some types and values: kept apart so that a list entry of
// no value (a few bits in a record) costs a small texture and no more.
struct MaterialTextureValues {
  MaterialColor color_1;
  MaterialColor color_2;
  double real_value = 0.0;
  Color color_value = Color::by_block();
  SharedName text_value;
  std::vector<std::pair<SharedName, MaterialTexture>> entries;
  friend bool operator==(const MaterialTextureValues&, const MaterialTextureValues&);
};

// One procedural texture value; lists nest.
struct MaterialTexture {
  std::uint16_t texture_type = 0;  // 0, 1: two colours; 2: one generic value
  // 0 boolean, 1 16-bit, 2 real, 3 colour, 4 text, 5 list, 255 none.
  std::uint8_t value_kind = 255;
  bool bool_value = false;
  std::int16_t int_value = 0;
  bool list_flag = false;
  // The colours, the real, colour and text values and the list's entries; empty when all are
  // their defaults.
  HeapOptional<MaterialTextureValues> values;

  const MaterialTextureValues& more() const { return values.value_or_empty(); }
  MaterialTextureValues& more_mut() { return values.value_or_emplace(); }
  friend bool operator==(const MaterialTexture& a, const MaterialTexture& b) {
    return a.texture_type == b.texture_type && a.value_kind == b.value_kind && a.bool_value == b.bool_value &&
           a.int_value == b.int_value && a.list_flag == b.list_flag && a.more() == b.more();
  }
};
static_assert(sizeof(MaterialTexture) <= 16, "a list entry of no value costs a small texture");

inline bool operator==(const MaterialTextureValues& a, const MaterialTextureValues& b) {
  return a.color_1 == b.color_1 && a.color_2 == b.color_2 && a.real_value == b.real_value &&
         a.color_value == b.color_value && a.text_value == b.text_value && a.entries == b.entries;
}

struct MaterialMap {
  double blend_factor = 1.0;
  std::uint8_t projection = 2;
  std::uint8_t tiling = 1;
  std::uint8_t auto_transform = 1;
  std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::uint8_t source = 0;  // 1 a file, 2 a procedural texture
  std::string file_name;
  std::optional<MaterialTexture> texture;
  friend bool operator==(const MaterialMap&, const MaterialMap&) = default;
};

struct Material final : ObjectKind<Material, ObjectType::Material> {
  std::string name;         // 1
  std::string description;  // 2
  MaterialColor ambient;
  MaterialColor diffuse;
  MaterialColor specular;
  MaterialMap diffuse_map;
  MaterialMap specular_map;
  MaterialMap reflection_map;
  MaterialMap opacity_map;
  MaterialMap bump_map;
  MaterialMap refraction_map;
  MaterialMap normal_map;
  double specular_gloss = 0.5;
  double opacity = 1.0;
  double refraction_index = 1.0;
  double translucence = 0.0;
  double self_illumination = 0.0;
  double reflectivity = 0.0;
  std::int32_t illumination_model = 0;
  std::int32_t channel_flags = 127;
  std::int32_t mode = 0;  // 282
  // Advanced settings (kept in the "ADVMATERIAL" xrecord of the extension dictionary).
  double color_bleed_scale = 1.0;
  double indirect_bump_scale = 1.0;
  double reflectance_scale = 1.0;
  double transmittance_scale = 1.0;
  double luminance = 0.0;
  double normal_map_strength = 1.0;
  std::int16_t luminance_mode = 0;
  std::int16_t normal_map_method = 0;
  std::int16_t global_illumination = 0;
  std::int16_t final_gather = 0;
  std::uint8_t two_sided = 0;
  std::uint8_t anonymous = 0;
  bool advanced_data = false;

  // Whether any advanced setting differs from a new material's.
  bool has_advanced_data() const;
};

// --- geodata ----------------------------------------------------------------------------------

struct GeoDataMeshPoint {
  Vector2 source;
  Vector2 destination;
  friend bool operator==(const GeoDataMeshPoint&, const GeoDataMeshPoint&) = default;
};
struct GeoDataMeshFace {
  std::int32_t index_1 = 0;
  std::int32_t index_2 = 0;
  std::int32_t index_3 = 0;
  friend bool operator==(const GeoDataMeshFace&, const GeoDataMeshFace&) = default;
};

// The geographic location of a drawing. Class version 1 has a layout of its own with a block of
// civil-design values.
struct GeoData final : ObjectKind<GeoData, ObjectType::GeoData> {
  std::int32_t class_version = 0;  // 90
  Handle host_block = kNoHandle;   // 330
  std::int16_t coordinate_type = 0;  // 70
  Vector3 design_point;     // 10
  Vector3 reference_point;  // 11
  Vector3 legacy_point;
  Vector3 legacy_scale{1, 1, 1};
  Vector2 north_direction;  // 12
  Vector3 up_direction;     // 210
  double horizontal_unit_scale = 1.0;  // 40
  double vertical_unit_scale = 1.0;    // 41
  std::int32_t horizontal_units = 0;   // 91
  std::int32_t vertical_units = 0;     // 92
  std::int32_t scale_estimation_method = 0;  // 95
  double user_scale_factor = 1.0;            // 141
  bool sea_level_correction = false;         // 294
  double sea_level_elevation = 0.0;          // 142
  double coordinate_projection_radius = 0.0;  // 143
  std::string coordinate_system_definition;   // 301
  std::string geo_rss_tag;                    // 302
  std::string legacy_text_a;                  // 303
  std::string legacy_text_b;                  // 304
  std::string observation_from_tag;           // 305
  std::string observation_to_tag;             // 306
  std::string observation_coverage_tag;       // 307
  std::vector<GeoDataMeshPoint> mesh_points;  // 13, 14
  std::vector<GeoDataMeshFace> mesh_faces;    // 97, 98, 99
  bool civil_flag_1 = false;
  bool civil_flag_2 = false;  // 292
  Vector2 civil_point_1;      // 14
  Vector2 civil_point_2;      // 15
  std::int32_t civil_int_1 = 0;  // 93
  std::int32_t civil_int_2 = 0;  // 94
  bool civil_flag_3 = false;     // 293
  Vector2 civil_point_3;         // 16
  Vector2 civil_point_4;         // 17
  bool civil_flag_4 = false;
  double civil_double_1 = 0.0;  // 54
  double civil_double_2 = 0.0;  // 140
  // The DWG record held more mesh items than are read; it was read up to the cap and no further.
  bool mesh_capped = false;
};

// --- spatial filter ---------------------------------------------------------------------------

// A clip definition of a block reference: the boundary in its own plane and two transforms.
struct SpatialFilter final : ObjectKind<SpatialFilter, ObjectType::SpatialFilter> {
  std::vector<Vector2> boundary;  // 10
  Vector3 normal{0, 0, 1};        // 210
  Vector3 origin;                 // 11
  bool display_boundary = false;  // 71
  std::optional<double> front_clip;  // 72, 40
  std::optional<double> back_clip;   // 73, 41
  // 4 x 4, row by row; the last row is 0, 0, 0, 1.
  std::array<double, 16> inverse_block_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<double, 16> clip_bound_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

}  // namespace drevanto::objects
