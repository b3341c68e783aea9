#include "io/dxf/writer/section_writer/entities/single_record_entities.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// Shape groups with a default are left out near it; a NaN compares false and is left out too.
constexpr double kShapeEpsilon = 1e-10;

bool off_zero(double v) { return std::fabs(v) > kShapeEpsilon; }

// Binary data in groups of at most 127 bytes, as readers of these groups expect.

WriteResult write_photometric(DxfTextWriter& w, const entities::PhotometricLight& p) {
  DXF_TRY(w.write_bool(290, p.flag));
  DXF_TRY(w.write_string(300, p.web_file));
  DXF_TRY(w.write_i16(70, p.ints[0]));
  DXF_TRY(w.write_double(40, p.reals[0]));
  DXF_TRY(w.write_double(41, p.reals[1]));
  DXF_TRY(w.write_i16(71, p.ints[1]));
  DXF_TRY(w.write_double(42, p.reals[2]));
  DXF_TRY(w.write_i16(72, p.ints[2]));
  // The web rotation's x and y go on 43 and 53. Its z cannot go on 63: that group holds a 16-bit
  // integer, and a real there makes readers reject the record; 44 is a real group this record
  // does not use otherwise.
  DXF_TRY(w.write_double(43, p.web_rotation.x));
  DXF_TRY(w.write_double(53, p.web_rotation.y));
  DXF_TRY(w.write_double(44, p.web_rotation.z));
  DXF_TRY(w.write_i16(73, p.ints[3]));
  DXF_TRY(w.write_double(46, p.web_flux.x));
  DXF_TRY(w.write_double(47, p.web_flux.y));
  DXF_TRY(w.write_double(48, p.web_flux.z));
  DXF_TRY(w.write_i16(74, p.ints[4]));
  DXF_TRY(w.write_i16(75, p.ints[5]));
  DXF_TRY(w.write_i16(76, p.ints[6]));
  for (std::size_t i = 0; i < p.more_reals.size(); ++i)
    DXF_TRY(w.write_double(49 + static_cast<std::int32_t>(i), p.more_reals[i]));
  return w.write_i16(77, p.ints[7]);
}

}  // namespace

WriteResult write_tolerance(DxfSectionWriter& s, const entities::Tolerance& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "TOLERANCE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbFcf"));
  DXF_TRY(w.write_string(3, e.dimension_style_name));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_point3(210, e.normal));
  DXF_TRY(w.write_point3(11, e.direction));
  // The frame's line breaks are control characters, not MTEXT paragraphs: caret form.
  return w.write_string_caret(1, e.text);
}

WriteResult write_shape(DxfSectionWriter& s, const entities::Shape& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SHAPE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbShape"));
  if (off_zero(e.thickness)) DXF_TRY(w.write_double(39, e.thickness));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_double(40, e.size));
  DXF_TRY(w.write_string(2, e.name));
  if (off_zero(e.rotation)) DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
  if (off_zero(e.relative_x_scale - 1.0)) DXF_TRY(w.write_double(41, e.relative_x_scale));
  if (off_zero(e.oblique_angle)) DXF_TRY(w.write_double(51, e.oblique_angle * kRadToDeg));
  if (off_zero(e.normal.x) || off_zero(e.normal.y) || off_zero(e.normal.z - 1.0)) DXF_TRY(w.write_point3(210, e.normal));
  return {};
}

WriteResult write_seqend_entity(DxfSectionWriter& s, const entities::Seqend& e, Handle owner) {
  DXF_TRY(s.w.write_string(0, "SEQEND"));
  return write_entity_head(s, e.common, owner);
}

constexpr std::size_t kOlePayloadPiece = 32;

WriteResult write_ole2_frame(DxfSectionWriter& s, const entities::Ole2Frame& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "OLE2FRAME"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbOle2Frame"));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.version)));
  // A drawing's frame holds no source-application text; the CAD program then writes "OLE".
  DXF_TRY(w.write_string(3, e.description.empty() ? std::string_view("OLE") : std::string_view(e.description)));
  DXF_TRY(w.write_point3(10, e.upper_left));
  DXF_TRY(w.write_point3(11, e.lower_right));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.object_type)));
  DXF_TRY(w.write_i16(72, e.tile_mode));
  DXF_TRY(w.write_i16(73, e.trailing_byte));
  const std::vector<std::uint8_t> payload = e.encoded_payload();
  if (!payload.empty()) {
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(payload.size())));
    // The CAD program writes a frame's payload in pieces of 32 bytes, not the usual 127.
    DXF_TRY(write_binary_pieces(w, 310, payload, kOlePayloadPiece));
  }
  return w.write_string(1, "OLE");
}

WriteResult write_light(DxfSectionWriter& s, const entities::Light& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LIGHT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbLight"));
  DXF_TRY(w.write_i32(90, e.version));
  DXF_TRY(w.write_string(1, e.name));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.light_type)));
  DXF_TRY(w.write_bool(290, e.status));
  if (s.at_least(DxfVersion::AC1018)) {
    DXF_TRY(w.write_aci_color(63, e.color));
    if (e.color.is_true_color()) DXF_TRY(w.write_i32(421, static_cast<std::int32_t>(e.color.true_color_value())));
  } else {
    // Files before true colours carry the light's colour as its raw value, method byte and index.
    DXF_TRY(write_color_raw_i32(w, 90, e.color));
  }
  DXF_TRY(w.write_bool(291, e.plot_glyph));
  DXF_TRY(w.write_double(40, e.intensity));
  DXF_TRY(w.write_point3(10, e.position));
  DXF_TRY(w.write_point3(11, e.target));
  DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(e.attenuation_type)));
  DXF_TRY(w.write_bool(292, e.use_attenuation_limits));
  DXF_TRY(w.write_double(41, e.attenuation_start));
  DXF_TRY(w.write_double(42, e.attenuation_end));
  DXF_TRY(w.write_double(50, e.hotspot_angle * kRadToDeg));
  DXF_TRY(w.write_double(51, e.falloff_angle * kRadToDeg));
  DXF_TRY(w.write_bool(293, e.cast_shadows));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(e.shadow_type)));
  // The map size is a signed 16-bit value in the source.
  DXF_TRY(w.write_i32(91, static_cast<std::int16_t>(e.shadow_map_size)));
  DXF_TRY(w.write_i16(280, e.shadow_softness));
  if (!e.photometric_section) return {};
  DXF_TRY(w.write_bool(295, e.photometric.has_value()));
  if (e.photometric) DXF_TRY(write_photometric(w, *e.photometric));
  return {};
}

}  // namespace drevanto::io::dxf::writer
