// LIGHT records: the light's own groups, then, after a 295 pair, the photometric groups, several
// of which reuse the light's codes.
#include <algorithm>

#include "entities/light.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::Light;

// The rows for codes with one plain meaning. A new row needs the size raised with it, or the
// initializer no longer compiles. Several of these codes, such as 40 and 70, mean something else
// after a 295 pair, and the callback in read_light_entity sorts that out.
constexpr std::array<FieldRow<Light>, 15> kLightFields{{
    {1, FieldKind::Text, &Light::name},
    {10, FieldKind::Point, &Light::position},
    {11, FieldKind::Point, &Light::target},
    {40, FieldKind::Real, &Light::intensity},
    {41, FieldKind::Real, &Light::attenuation_start},
    {42, FieldKind::Real, &Light::attenuation_end},
    {70, FieldKind::Integer, &Light::light_type},
    {72, FieldKind::Integer, &Light::attenuation_type},
    {73, FieldKind::Integer, &Light::shadow_type},
    {91, FieldKind::Integer, &Light::shadow_map_size},
    {290, FieldKind::Flag, &Light::status},
    {291, FieldKind::Flag, &Light::plot_glyph},
    {292, FieldKind::Flag, &Light::use_attenuation_limits},
    {293, FieldKind::Flag, &Light::cast_shadows},
    {280, FieldKind::Integer, &Light::shadow_softness},
}};

// An unusable value counts as 0 and overwrites what was there, so a repeated photometric code does
// not keep its earlier number.
double real_or_zero(const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; }

}  // namespace

// The callback answers Yes for pairs it has dealt with, and No leaves a pair to
// read_entity_fields. The first 295 moves it from the first switch to the second for the rest of
// the record; nothing switches it back.
EntityReadResult read_light_entity(SectionReader& sr, const EntityReadInput&) {
  Light e;
  bool photometric = false;
  entities::PhotometricLight web;
  int web_53_seen = 0;
  int light_90_seen = 0;
  auto ok = read_entity_fields(sr, e, kLightFields, [&](DxfCodePair& p) -> Result<PairTaken> {
    // The pair's presence is what counts; its value is not looked at.
    if (p.code == 295) {
      photometric = true;
      e.photometric_section = true;
      return PairTaken::Yes;
    }
    if (!photometric) {
      switch (p.code) {
        // Degrees in the file, radians in the model.
        case 50: case 51: {
          take_angle(p, p.code == 50 ? e.hotspot_angle : e.falloff_angle);
          return PairTaken::Yes;
        }
        // The version; a second 90, in files before true colours, is the colour's raw value.
        case 90: {
          const auto v = (p.is_integer() || p.is_bool()) ? p.as_int32() : std::nullopt;
          // The count goes up even when the value is unusable, so a bad first 90 still uses up the
          // version's turn and the next one sets the colour.
          if (light_90_seen++ == 0) {
            if (v) e.version = *v;
          } else if (v) {
            e.color = Color::from_raw_value(static_cast<std::uint32_t>(*v));
          }
          return PairTaken::Yes;
        }
        case 63: {
          const auto v = p.as_int16();
          // Without a usable index the colour is reset to by-layer, not left as it was. Codes 63,
          // 421 and a second 90 all write this field, so the last one wins.
          e.color = v ? Color::from_index(*v) : Color::by_layer();
          return PairTaken::Yes;
        }
        case 421: {
          const auto v = p.is_integer() ? p.as_int32() : std::nullopt;
          e.color = Color::from_true_color_value(static_cast<std::uint32_t>(v.value_or(0)) & 0xFFFFFFu);
          return PairTaken::Yes;
        }
        case 280:
          // Clamped before the narrowing cast: 300 becomes 255, where the cast alone would give
          // 44.
          if (const auto v = p.as_int32()) e.shadow_softness = static_cast<std::uint8_t>(std::clamp(*v, 0, 255));
          return PairTaken::Yes;
        // Photometric codes outside the photometric groups are no light's.
        case 43: case 44: case 46: case 47: case 48: case 49: case 52: case 53: case 54: case 71: case 74: case 75:
        case 76: case 77: case 300: {
          auto r = read_common_entity_pair(sr, p, e.common);
          if (!r) return Unexpected(r.error());
          return PairTaken::Yes;
        }
        default: return PairTaken::No;
      }
    }
    switch (p.code) {
      // The code gives the position: 40 fills reals[0] and 42 fills reals[2].
      case 40: case 41: case 42: web.reals[static_cast<std::size_t>(p.code - 40)] = real_or_zero(p); return PairTaken::Yes;
      case 43: web.web_rotation.x = real_or_zero(p); return PairTaken::Yes;
      case 44: web.web_rotation.z = real_or_zero(p); return PairTaken::Yes;
      case 46: web.web_flux.x = real_or_zero(p); return PairTaken::Yes;
      case 47: web.web_flux.y = real_or_zero(p); return PairTaken::Yes;
      case 48: web.web_flux.z = real_or_zero(p); return PairTaken::Yes;
      // 53 comes twice: first the rotation's y, then the fifth of the reals 49 to 54.
      case 53:
        // The count goes up with every 53, so a third would overwrite more_reals[4] again.
        if (web_53_seen++ == 0) web.web_rotation.y = real_or_zero(p);
        else web.more_reals[4] = real_or_zero(p);
        return PairTaken::Yes;
      case 49: case 50: case 51: case 52: case 54:
        // 49 goes to position 0 and 54 to position 5; position 4 is left for the second 53.
        web.more_reals[static_cast<std::size_t>(p.code - 49)] = real_or_zero(p);
        return PairTaken::Yes;
      case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 77:
        // 70 to 77 fill positions 0 to 7, and a value that is no 16-bit integer is stored as 0.
        web.ints[static_cast<std::size_t>(p.code - 70)] = p.as_int16().value_or(0);
        return PairTaken::Yes;
      case 290:
        if (const auto v = p.as_int16()) web.flag = *v != 0;
        else web.flag = false;
        return PairTaken::Yes;
      case 300: web.web_file = std::move(p.value); return PairTaken::Yes;
      // Taken and ignored, so the light's colour read before the 295 stays.
      case 63: return PairTaken::Yes;
      // Sent to the common reader so that they do not replace the light's name, version or shadow
      // softness, which use these codes before the 295.
      case 1: case 90: case 280: {
        auto r = read_common_entity_pair(sr, p, e.common);
        if (!r) return Unexpected(r.error());
        return PairTaken::Yes;
      }
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // Attached only if a 295 was seen; otherwise e.photometric keeps its start value.
  if (photometric) e.photometric = std::move(web);
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
