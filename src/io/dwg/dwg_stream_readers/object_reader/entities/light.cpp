/*
 * Reads a light's common fields and, when the caller's switch and then a stored bit both allow it,
 * a photometric block decoded from a layout string.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

LightBody read_light(DwgMergedReader& r, bool photometric_switch) {
  using namespace fields;
  LightBody out;
  out.photometric_switch = photometric_switch;
  out.class_version = bl(r);
  out.name = t(r);
  out.light_type = bl(r);
  out.status = b(r);
  out.color = cmc(r);
  out.plot_glyph = b(r);
  out.intensity = bd(r);
  out.position = bd3(r);
  out.target = bd3(r);
  out.attenuation_type = bl(r);
  out.use_attenuation_limits = b(r);
  out.attenuation_start_limit = bd(r);
  out.attenuation_end_limit = bd(r);
  out.hotspot_angle = bd(r);
  out.falloff_angle = bd(r);
  out.cast_shadows = b(r);
  out.shadow_type = bl(r);
  out.shadow_map_size = bs(r);
  out.shadow_map_softness = rc(r);
  // The switch comes from the caller, not from this record. When it is off, even the photometric
  // bit is absent, so reading must stop here.
  if (!photometric_switch) return out;
  out.photometric = b(r);
  if (!out.photometric) return out;
  LightPhotometricData& p = out.photometric_data;
  p.flag = b(r);
  p.text = t(r);
  // The 21 stored values in order: S a BS, D a BD, P a 3BD (kept as its three coordinates).
  static constexpr std::string_view kLayout = "SDDSDSPSDDDSSSDDDDDDS";
  // The single P adds three values, so 21 letters give 23 entries. It is the seventh letter and
  // fills indexes 6 to 8, which puts the S after it at index 9.
  p.values.reserve(kLayout.size() + 2);
  for (const char c : kLayout) {
    if (c == 'S') {
      p.values.push_back(bs(r));
    } else if (c == 'D') {
      p.values.push_back(bd(r));
    } else {
      const Vector3 v = bd3(r);
      p.values.insert(p.values.end(), {v.x, v.y, v.z});
    }
  }
  return out;
}

}  // namespace drevanto::io::dwg
