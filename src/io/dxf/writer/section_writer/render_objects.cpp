/*
 * Writes visual styles, materials, geographic data, spatial filters and groups as DXF object
 * records. Each writer puts out a head, its subclass markers and then the fields in a fixed order,
 * which matters because several codes occur more than once in a record with different meanings.
 * Visual styles have three layouts, chosen by target release: before 2010, 2010, and 2013 onwards.
 * Materials nest: write_material calls write_material_map for each map, which calls
 * write_property_tree for a procedural source, and that function calls itself for named entries.
 */
#include "io/dxf/writer/section_writer/render_objects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "io/dxf/writer/section_writer/record_heads.hpp"

namespace drevanto::io::dxf::writer {
namespace {

using objects::VisualStyleProperty;


// The integer codes that are written as 16-bit values; other integer codes go through write_i32.
bool short_code(std::int32_t c) { return (c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289); }
// Codes whose values are reals: an integer record on one is written as a real.
bool visual_style_real_code(std::int32_t c) { return (c >= 40 && c <= 59) || (c >= 140 && c <= 149) || (c >= 460 && c <= 469); }

// The code for a record written without a numbered position. Both integer kinds share 90, which is
// not a short code, so an Int16 record is written there through write_i32.
std::int32_t default_code(VisualStyleProperty::Kind k) {
  switch (k) {
    case VisualStyleProperty::Kind::Int16:
    case VisualStyleProperty::Kind::Int32: return 90;
    case VisualStyleProperty::Kind::Real: return 40;
    case VisualStyleProperty::Kind::Bool: return 290;
    case VisualStyleProperty::Kind::Colour: return 62;
    case VisualStyleProperty::Kind::Text: return 1;
  }
  return 90;
}

// The layout before release 2010 as the CAD program writes it: each group is a record of the
// legacy list (by its index), one of the fixed fields, or the face colour that the older records
// do not store (written as the CAD program does, blue).
enum LegacySource : std::int8_t { kLightingModel = -1, kLightingQuality = -2, kColorMode = -3, kFaceModifier = -4,
                                  kEdgeModel = -5, kEdgeStyle = -6, kFaceColor = -7, kInternalOnly = -8 };
// The sign of source separates its two uses: zero and above is an index into the legacy property
// list, below zero is a LegacySource value.
struct LegacyGroup {
  std::int16_t code;
  std::int8_t source;
};
// The table order is the order in the file, which is not the order of the legacy list: index 19
// (code 175) is written between indexes 5 and 6. The 32 groups are the 24 list records, 0 to 23,
// and the 8 special sources.
constexpr std::array<LegacyGroup, 32> kLegacyLayout{{
    {71, kLightingModel}, {72, kLightingQuality}, {73, kColorMode}, {90, kFaceModifier},
    {40, 0}, {41, 1}, {62, kFaceColor}, {63, 2}, {74, kEdgeModel}, {91, kEdgeStyle},
    {64, 3}, {65, 4}, {75, 5}, {175, 19}, {42, 6}, {92, 7}, {66, 8}, {43, 9}, {76, 10}, {77, 11},
    {78, 12}, {67, 13}, {79, 14}, {170, 15}, {171, 16}, {290, 17}, {174, 18}, {93, 20}, {44, 21},
    {173, 22}, {291, kInternalOnly}, {45, 23},
}};
// Entry i is the code of core property i in the release 2010 layout, so the order must match
// core_properties(). The size of 28 is also the limit of the loop that reads it.
constexpr std::array<std::int32_t, 28> kCoreCodes{71, 72, 73, 90, 40, 41, 63, 74, 91, 64, 65, 75, 175, 42,
                                                  92, 66, 43, 76, 77, 78, 67, 79, 170, 171, 290, 93, 44, 173};

// Writes a colour as an index number, where 256 stands for by layer and 0 for by block. A true
// colour takes two groups, the index and the full value.
WriteResult write_color_number(DxfTextWriter& w, std::int32_t code, const Color& c) {
  switch (c.kind()) {
    case Color::Kind::ByLayer: return w.write_i16(code, 256);
    case Color::Kind::NoColor: return w.write_i16(code, Color::kNoColorNumber);
    case Color::Kind::ByBlock: return w.write_i16(code, 0);
    case Color::Kind::Index: return w.write_i16(code, c.palette_index());
    case Color::Kind::TrueColor:
      // The nearest index goes first under the given code and the exact value follows in the
      // paired group. Code 66 is followed by 424, from 420 + (66 - 62); a code outside 62 to 69 is
      // followed by 420.
      DXF_TRY(w.write_i16(code, c.approximate_index()));
      // Each colour group of the numbered layouts has a true-colour group of its own (63: 421).
      return w.write_i32(code >= 62 && code <= 69 ? 420 + (code - 62) : 420,
                         static_cast<std::int32_t>(c.true_color_value()));
  }
  return {};
}

}  // namespace

// Writes one property as a value group, followed by its flag under 176 if with_operation is set.
// With use_code false the code argument is ignored and default_code picks one from the kind. The
// kind must match what the variant holds, as std::get throws otherwise.
WriteResult write_visual_style_props(DxfTextWriter& w, const VisualStyleProperty& p, bool use_code,
                                     std::int32_t code, bool with_operation) {
  const std::int32_t c = use_code ? code : default_code(p.kind());
  switch (p.kind()) {
    case VisualStyleProperty::Kind::Int16: {
      const std::int16_t v = std::get<std::int16_t>(p.value);
      // The group code decides the form of the number, not the kind of the record, because DXF
      // readers take the value type from the code. An Int16 of 3 goes out as a real on 43, as 16
      // bits on 76 and as 32 bits on 90. The Int32 case below follows the same rule.
      if (visual_style_real_code(c)) DXF_TRY(w.write_double(c, v));
      else DXF_TRY(short_code(c) ? w.write_i16(c, v) : w.write_i32(c, v));
      break;
    }
    case VisualStyleProperty::Kind::Int32: {
      const std::int32_t v = std::get<std::int32_t>(p.value);
      if (visual_style_real_code(c)) DXF_TRY(w.write_double(c, v));
      else DXF_TRY(short_code(c) ? w.write_i16(c, static_cast<std::int16_t>(v)) : w.write_i32(c, v));
      break;
    }
    case VisualStyleProperty::Kind::Real: DXF_TRY(w.write_double(c, std::get<double>(p.value))); break;
    case VisualStyleProperty::Kind::Bool: DXF_TRY(w.write_bool(c, std::get<bool>(p.value))); break;
    case VisualStyleProperty::Kind::Colour: DXF_TRY(write_color_number(w, c, std::get<Color>(p.value))); break;
    case VisualStyleProperty::Kind::Text: DXF_TRY(w.write_string(c, std::get<std::string>(p.value))); break;
  }
  if (with_operation) DXF_TRY(w.write_i16(176, static_cast<std::int16_t>(p.flag)));
  return {};
}

WriteResult write_visual_style(DxfSectionWriter& s, const objects::VisualStyle& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "VISUALSTYLE", v));
  DXF_TRY(w.write_string(100, "AcDbVisualStyle"));
  DXF_TRY(w.write_string(2, v.description));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.style_type)));
  // The layout before release 2010 has neither the record version (177) nor the flag after each
  // property (176), and it ends in this branch.
  if (!s.at_least(DxfVersion::AC1024)) {
    const auto legacy = v.legacy_properties();
    for (const LegacyGroup& g : kLegacyLayout) {
      switch (g.source) {
        case kLightingModel: DXF_TRY(w.write_i16(g.code, v.face_lighting_model)); break;
        case kLightingQuality: DXF_TRY(w.write_i16(g.code, v.face_lighting_quality)); break;
        case kColorMode: DXF_TRY(w.write_i16(g.code, v.face_color_mode)); break;
        case kFaceModifier: DXF_TRY(w.write_i32(g.code, static_cast<std::int32_t>(v.face_modifier))); break;
        case kEdgeModel: DXF_TRY(w.write_i16(g.code, static_cast<std::int16_t>(v.edge_model))); break;
        case kEdgeStyle: DXF_TRY(w.write_i32(g.code, static_cast<std::int32_t>(v.edge_style))); break;
        case kFaceColor: DXF_TRY(w.write_i16(g.code, 5)); break;
        case kInternalOnly: DXF_TRY(w.write_bool(g.code, v.internal_only)); break;
        default:
          // The negative sources are all handled above, so the cast to an unsigned index is sound
          // here. A legacy list that is shorter than the table simply leaves out the groups it has
          // no record for.
          if (static_cast<std::size_t>(g.source) < legacy.size())
            DXF_TRY(write_visual_style_props(w, legacy[static_cast<std::size_t>(g.source)], true, g.code, false));
          break;
      }
    }
    return {};
  }
  // The record version: 2 in the layout of release 2010, 3 in the longer one of 2013 (the DWG
  // record keeps the 2 of the first).
  const std::int16_t record_version = s.at_least(DxfVersion::AC1027) ? std::max<std::int16_t>(v.ext_lighting_model, 3)
                                                                      : v.ext_lighting_model;
  // For release 2013 and later a stored 2 becomes 3 and a stored 4 stays 4; for release 2010 the
  // stored value is written unchanged.
  DXF_TRY(w.write_i16(177, record_version));
  DXF_TRY(w.write_bool(291, v.internal_only));
  auto core = v.core_properties();
  if (!s.at_least(DxfVersion::AC1027)) {
    // Release 2010 gets the core properties alone, each under its own code and with no count in
    // front. The limit of 28 keeps i inside kCoreCodes.
    for (std::size_t i = 0; i < std::min<std::size_t>(core.size(), 28); ++i)
      DXF_TRY(write_visual_style_props(w, core[i], true, kCoreCodes[i], true));
    return {};
  }
  const auto extended = v.extended_properties();
  // core is a local copy, so appending the extended properties does not touch the style. From
  // release 2013 both sets form one list, core first.
  core.insert(core.end(), extended.begin(), extended.end());
  // The count is a 16-bit group, so the list is cut at 32767 entries. The count and the loop both
  // use n and therefore agree.
  const std::size_t n = std::min<std::size_t>(core.size(), 32767);
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(n)));
  // The codes here come from the kinds, so many records share a code and only their position tells
  // which property they are. Skipping or reordering one would shift the meaning of those after it.
  for (std::size_t i = 0; i < n; ++i) DXF_TRY(write_visual_style_props(w, core[i], false, 0, true));
  return {};
}

namespace {

// The colour group is written only for method 1, and a missing value then goes out as 0. With any
// other method the block is just the method and the factor.
WriteResult write_material_color_block(DxfTextWriter& w, const objects::MaterialColor& c, std::int32_t method_code,
                                       std::int32_t factor_code, std::int32_t color_code) {
  DXF_TRY(w.write_i16(method_code, c.method));
  DXF_TRY(w.write_double(factor_code, c.factor));
  if (c.method == 1) DXF_TRY(w.write_i32(color_code, static_cast<std::int32_t>(c.value.value_or(0))));
  return {};
}

// The codes of one map: factor, source, file, projection, tiling, auto-transform, transform.
using MapCodes = std::array<std::int32_t, 7>;

// The codes are picked by their place in MapCodes, and the file name goes out ahead of the source
// although it stands after it there. For the diffuse map the order is 42, 3, 72, 73, 74, 75 and
// then one 43 for each matrix value. An empty file name leaves out its group.
WriteResult write_material_map(DxfSectionWriter& s, const objects::MaterialMap& m, const MapCodes& c) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_double(c[0], m.blend_factor));
  if (!m.file_name.empty()) DXF_TRY(w.write_string(c[2], m.file_name));
  DXF_TRY(w.write_i16(c[1], m.source));
  DXF_TRY(w.write_i16(c[3], m.projection));
  DXF_TRY(w.write_i16(c[4], m.tiling));
  DXF_TRY(w.write_i16(c[5], m.auto_transform));
  for (const double v : m.transform) DXF_TRY(w.write_double(c[6], v));
  // Source 2 calls for a property tree. A map without a texture writes a default one, so the tree
  // still starts with its 277 group.
  if (m.source == 2) return write_property_tree(s, m.texture ? *m.texture : objects::MaterialTexture{});
  return {};
}

// Rounds to the nearest integer and clamps to the 32-bit range: 2.5 gives 3, -2.5 gives -3 and
// 1e10 gives 2147483647.
std::int32_t rounded_i32(double v) {
  // NaN has to be caught first: it fails both range tests below, and casting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  const double r = std::round(v);  // halves away from zero
  // Both limits are exact as doubles, so the comparisons are exact too, and the final cast only
  // sees values that fit.
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// Compares without regard to case, for ASCII letters only and independent of the locale. The whole
// name must match: "ByLayer" does, "ByLayer2" does not.
bool reserved_material_name(std::string_view name) {
  std::string upper(name);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return upper == "GLOBAL" || upper == "BYLAYER" || upper == "BYBLOCK";
}

}  // namespace

// Writes the texture type and then what that type calls for: two colour blocks for types 0 and 1,
// one value for type 2, nothing more for others. Nested entries go through the same function, so
// each starts with a 277 group of its own.
WriteResult write_property_tree(DxfSectionWriter& s, const objects::MaterialTexture& t) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i16(277, static_cast<std::int16_t>(t.texture_type)));
  if (t.texture_type == 0 || t.texture_type == 1) {
    const bool first = t.texture_type == 0;
    const objects::MaterialTextureValues& v = t.more();
    // Types 0 and 1 have the same shape but separate codes. Type 1 writes its first colour under
    // 280, 465 and 97 and its second under 281, 466 and 98, where 97 and 98 appear only for method
    // 1.
    DXF_TRY(write_material_color_block(w, v.color_1, first ? 278 : 280, first ? 460 : 465, first ? 95 : 97));
    return write_material_color_block(w, v.color_2, first ? 279 : 281, first ? 461 : 466, first ? 96 : 98);
  }
  if (t.texture_type != 2) return {};
  const objects::MaterialTextureValues& v = t.more();
  switch (t.value_kind) {
    case 0: return w.write_bool(291, t.bool_value);
    case 1: return w.write_i16(271, t.int_value);
    case 2: return w.write_double(469, v.real_value);
    case 3:
      DXF_TRY(w.write_aci_color(62, v.color_value));
      // The index under 62 is always written; the exact value follows only for a true colour.
      if (v.color_value.is_true_color())
        DXF_TRY(w.write_i32(420, static_cast<std::int32_t>(v.color_value.true_color_value())));
      return {};
    case 4: return w.write_string(301, v.text_value);
    // No count goes in front of the entries. Each is a name (300) followed by its own tree, and
    // the 292 flag comes after the last one, also when the list is empty. Entries past 32767 are
    // dropped.
    case 5: {
      const std::size_t n = std::min<std::size_t>(v.entries.size(), 32767);
      for (std::size_t i = 0; i < n; ++i) {
        DXF_TRY(w.write_string(300, v.entries[i].first));
        DXF_TRY(write_property_tree(s, v.entries[i].second));
      }
      return w.write_bool(292, t.list_flag);
    }
    default: return {};
  }
}

WriteResult write_material(DxfSectionWriter& s, const objects::Material& m) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "MATERIAL", m));
  DXF_TRY(w.write_string(100, "AcDbMaterial"));
  DXF_TRY(w.write_string(1, m.name));
  // The three reserved names, in any case, take a short layout that returns early: no description,
  // colours or opacity, just the reduced maps and the channel flags.
  if (reserved_material_name(m.name)) {
    // Of the maps of these materials the CAD program writes the source, the projection and the
    // mapping matrix when it is not the identity.
    struct ReservedMap {
      const objects::MaterialMap* map;
      std::int32_t source, projection, matrix;
    };
    // The codes are the same ones the full layout below uses for the source, projection and
    // transform of each map, so a change to one table needs the same change in the other.
    const std::array<ReservedMap, 6> maps{{{&m.diffuse_map, 72, 73, 43},
                                           {&m.specular_map, 77, 78, 47},
                                           {&m.reflection_map, 171, 172, 49},
                                           {&m.opacity_map, 175, 176, 142},
                                           {&m.bump_map, 179, 270, 144},
                                           {&m.refraction_map, 273, 274, 147}}};
    for (const ReservedMap& r : maps) {
      DXF_TRY(w.write_i16(r.source, r.map->source));
      DXF_TRY(w.write_i16(r.projection, r.map->projection));
      // A default MaterialMap supplies the matrix to compare with. The comparison is exact, so a
      // matrix that differs in the last digit is written.
      if (r.map->transform != objects::MaterialMap{}.transform)
        for (const double v : r.map->transform) DXF_TRY(w.write_double(r.matrix, v));
    }
    return w.write_i32(94, m.channel_flags);
  }
  if (!m.description.empty()) DXF_TRY(w.write_string(2, m.description));
  DXF_TRY(write_material_color_block(w, m.ambient, 70, 40, 90));
  DXF_TRY(write_material_color_block(w, m.diffuse, 71, 41, 91));
  // The braces follow the order of MapCodes, not the order in the file: factor, source, file name,
  // projection, tiling, auto-transform, transform.
  DXF_TRY(write_material_map(s, m.diffuse_map, {42, 72, 3, 73, 74, 75, 43}));
  DXF_TRY(write_material_color_block(w, m.specular, 76, 45, 92));
  DXF_TRY(w.write_double(44, m.specular_gloss));
  DXF_TRY(write_material_map(s, m.specular_map, {46, 77, 4, 78, 79, 170, 47}));
  DXF_TRY(write_material_map(s, m.reflection_map, {48, 171, 6, 172, 173, 174, 49}));
  DXF_TRY(w.write_double(140, m.opacity));
  DXF_TRY(write_material_map(s, m.opacity_map, {141, 175, 7, 176, 177, 178, 142}));
  DXF_TRY(write_material_map(s, m.bump_map, {143, 179, 8, 270, 271, 272, 144}));
  DXF_TRY(w.write_double(145, m.refraction_index));
  DXF_TRY(write_material_map(s, m.refraction_map, {146, 273, 9, 274, 275, 276, 147}));
  DXF_TRY(w.write_double(148, m.translucence));
  // Self-illumination is written twice, rounded under 90 and exact under 149: 12.5 gives 13 and
  // 12.5. Code 90 also carries the ambient colour near the start of the record, so the two are
  // told apart by their place.
  DXF_TRY(w.write_i32(90, rounded_i32(m.self_illumination)));
  DXF_TRY(w.write_double(149, m.self_illumination));
  DXF_TRY(w.write_double(468, m.reflectivity));
  DXF_TRY(w.write_i32(93, m.illumination_model));
  DXF_TRY(w.write_i32(94, m.channel_flags));
  return w.write_i16(282, static_cast<std::int16_t>(m.mode));
}

// Class version 1 adds two legacy strings and a closing block between two marker strings; other
// versions end after the mesh faces.
WriteResult write_geodata(DxfSectionWriter& s, const objects::GeoData& g) {
  DxfTextWriter& w = s.w;
  const bool v1 = g.class_version == 1;
  DXF_TRY(write_own_object_head(w, "GEODATA", g));
  DXF_TRY(w.write_string(100, "AcDbGeoData"));
  DXF_TRY(w.write_i32(90, g.class_version));
  // This 330 is the host block. It comes after the subclass marker, which separates it from the
  // owner's 330 in the head.
  DXF_TRY(w.write_handle(330, g.host_block));
  DXF_TRY(w.write_i16(70, g.coordinate_type));
  DXF_TRY(w.write_point3(10, g.design_point));
  DXF_TRY(w.write_point3(11, g.reference_point));
  DXF_TRY(w.write_point2(12, g.north_direction));
  DXF_TRY(w.write_double(40, g.horizontal_unit_scale));
  DXF_TRY(w.write_double(41, g.vertical_unit_scale));
  DXF_TRY(w.write_i32(91, g.horizontal_units));
  DXF_TRY(w.write_i32(92, g.vertical_units));
  DXF_TRY(w.write_point3(210, g.up_direction));
  DXF_TRY(w.write_i32(95, g.scale_estimation_method));
  DXF_TRY(w.write_double(141, g.user_scale_factor));
  DXF_TRY(w.write_bool(294, g.sea_level_correction));
  DXF_TRY(w.write_double(142, g.sea_level_elevation));
  DXF_TRY(w.write_double(143, g.coordinate_projection_radius));
  DXF_TRY(w.write_string(301, g.coordinate_system_definition));
  if (v1) {
    DXF_TRY(w.write_string(303, g.legacy_text_a));
    DXF_TRY(w.write_string(304, g.legacy_text_b));
  }
  DXF_TRY(w.write_string(302, g.geo_rss_tag));
  DXF_TRY(w.write_string(305, g.observation_from_tag));
  DXF_TRY(w.write_string(306, g.observation_to_tag));
  DXF_TRY(w.write_string(307, g.observation_coverage_tag));
  // The number of points precedes the pairs, each a source (13) and a destination (14). The faces
  // below follow the same pattern with three indices each.
  DXF_TRY(w.write_i32(93, static_cast<std::int32_t>(g.mesh_points.size())));
  for (const auto& p : g.mesh_points) {
    DXF_TRY(w.write_point2(13, p.source));
    DXF_TRY(w.write_point2(14, p.destination));
  }
  DXF_TRY(w.write_i32(96, static_cast<std::int32_t>(g.mesh_faces.size())));
  for (const auto& f : g.mesh_faces) {
    DXF_TRY(w.write_i32(97, f.index_1));
    DXF_TRY(w.write_i32(98, f.index_2));
    DXF_TRY(w.write_i32(99, f.index_3));
  }
  if (!v1) return {};
  // The block reuses codes from the main part with other meanings, such as 14 for a mesh
  // destination and 93 for the mesh point count. The marker strings under 3 and 4 set it apart.
  DXF_TRY(w.write_string(3, "CIVIL3D_DATA_BEGIN"));
  DXF_TRY(w.write_bool(292, g.civil_flag_2));
  DXF_TRY(w.write_point2(14, g.civil_point_1));
  DXF_TRY(w.write_point2(15, g.civil_point_2));
  DXF_TRY(w.write_i32(93, g.civil_int_1));
  DXF_TRY(w.write_i32(94, g.civil_int_2));
  DXF_TRY(w.write_bool(293, g.civil_flag_3));
  DXF_TRY(w.write_point2(16, g.civil_point_3));
  DXF_TRY(w.write_point2(17, g.civil_point_4));
  DXF_TRY(w.write_double(54, g.civil_double_1));
  DXF_TRY(w.write_double(140, g.civil_double_2));
  // From here to the end marker the block repeats the scale, sea level and projection radius
  // values written above, from the same fields, so both copies agree.
  DXF_TRY(w.write_i32(95, g.scale_estimation_method));
  DXF_TRY(w.write_double(141, g.user_scale_factor));
  DXF_TRY(w.write_bool(294, g.sea_level_correction));
  DXF_TRY(w.write_double(142, g.sea_level_elevation));
  DXF_TRY(w.write_double(143, g.coordinate_projection_radius));
  return w.write_string(4, "CIVIL3D_DATA_END");
}

// Builds its head here instead of calling write_own_object_head, so it writes no reactors and
// filters the dictionary. The body ends with 24 reals, 12 for each of two matrices stored row by
// row; the stored indexes go out as 0, 4, 8, 1, 5, 9 and so on.
WriteResult write_spatial_filter(DxfSectionWriter& s, const objects::SpatialFilter& f,
                                 const document::CadDocument& doc) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SPATIAL_FILTER"));
  DXF_TRY(w.write_handle(5, f.handle));
  // The dictionary held by the filter itself comes first. If it is unset, zero or refused by the
  // output, the one the document records for this handle is tried, with the same checks.
  if (f.xdictionary_handle && *f.xdictionary_handle != kNoHandle && s.admits(*f.xdictionary_handle)) {
    DXF_TRY(w.write_string(102, "{ACAD_XDICTIONARY"));
    DXF_TRY(w.write_handle(360, *f.xdictionary_handle));
    DXF_TRY(w.write_string(102, "}"));
  } else {
    DXF_TRY(write_xdictionary_group(s, f.handle, doc));
  }
  DXF_TRY(w.write_handle(330, f.owner));
  DXF_TRY(w.write_string(100, "AcDbFilter"));
  DXF_TRY(w.write_string(100, "AcDbSpatialFilter"));
  const std::size_t n = std::min<std::size_t>(f.boundary.size(), 32767);
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(n)));
  for (std::size_t i = 0; i < n; ++i) {
    DXF_TRY(w.write_double(10, f.boundary[i].x));
    DXF_TRY(w.write_double(20, f.boundary[i].y));
  }
  DXF_TRY(w.write_point3(210, f.normal));
  DXF_TRY(w.write_point3(11, f.origin));
  DXF_TRY(w.write_i16(71, f.display_boundary ? 1 : 0));
  DXF_TRY(w.write_i16(72, f.front_clip ? 1 : 0));
  // The distance is written only when the plane is set. The matrix values at the end also use 40,
  // so the 72 flag tells whether the first 40 is a distance or already part of a matrix.
  if (f.front_clip) DXF_TRY(w.write_double(40, *f.front_clip));
  DXF_TRY(w.write_i16(73, f.back_clip ? 1 : 0));
  if (f.back_clip) DXF_TRY(w.write_double(41, *f.back_clip));
  // Column by column over the top three rows.
  for (const auto* m : {&f.inverse_block_transform, &f.clip_bound_transform})
    for (std::size_t col = 0; col < 4; ++col)
      for (std::size_t row = 0; row < 3; ++row) DXF_TRY(w.write_double(40, (*m)[row * 4 + col]));
  return {};
}

WriteResult write_group(DxfSectionWriter& s, const objects::Group& g) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_own_object_head(w, "GROUP", g));
  DXF_TRY(w.write_string(100, "AcDbGroup"));
  DXF_TRY(w.write_string(300, g.description));
  DXF_TRY(w.write_i16(70, g.unnamed ? 1 : 0));
  DXF_TRY(w.write_i16(71, g.selectable ? 1 : 0));
  // The members are written in the order held, without asking admits() about them and without a
  // count.
  for (const Handle h : g.entity_handles) DXF_TRY(w.write_handle(340, h));
  return {};
}

}  // namespace drevanto::io::dxf::writer
