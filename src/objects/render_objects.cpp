/*
 * Builds the property lists of a visual style for the layouts of different releases out of
 * whatever list was read, and tells whether a material carries advanced data. core_properties is
 * the centre: it starts from defaults, lays the stored records over them, by way of a position map
 * for the 23 and 24 record layouts, and finally applies the style's own fields. legacy_properties
 * returns an older list nearly as stored, or else draws one from the core list through the same
 * map. extended_properties stands apart and returns stored records or fixed defaults.
 */
#include "objects/render_objects.hpp"

#include <cmath>
#include <limits>

namespace drevanto::objects {
namespace {

using P = VisualStyleProperty;

// Position is meaning here, and the kind of an entry matters as much as its value, because
// take_legacy converts a stored number to the kind it finds in this list.
std::vector<P> core_defaults() {
  return {P::int32(0),          P::int32(0),           P::int32(0),          P::int32(0),
          P::real(0.6),         P::real(30.0),         P::colour(Color::index(7)),
          P::int32(0),          P::int32(0),           P::colour(Color::by_layer()),
          P::colour(Color::by_block()), P::int32(1),   P::int32(1),          P::real(1.0),
          P::int32(0),          P::colour(Color::by_layer()), P::real(1.0),  P::int32(1),
          P::int32(6),          P::int32(2),           P::colour(Color::by_layer()), P::int32(5),
          P::int32(0),          P::int32(0),           P::boolean(false),    P::int32(1),
          P::real(0.0),         P::int32(0)};
}

// Core record of each legacy position; -1 for the two legacy records without one.
constexpr std::array<int, 24> kLegacyToCore{4,  5,  6,  9,  10, 11, 13, 14, 15, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24, -1, 12, 25, 26, 27, -1};

// Gives none for colours and text, which tells take_legacy to copy the value without converting
// it.
std::optional<double> as_number(const P& p) {
  switch (p.kind()) {
    case P::Kind::Int16: return static_cast<double>(std::get<std::int16_t>(p.value));
    case P::Kind::Int32: return static_cast<double>(std::get<std::int32_t>(p.value));
    case P::Kind::Real: return std::get<double>(p.value);
    case P::Kind::Bool: return std::get<bool>(p.value) ? 1.0 : 0.0;
    case P::Kind::Colour:
    case P::Kind::Text: return std::nullopt;
  }
  return std::nullopt;
}

// Casting a double outside the 32-bit range is undefined, so the limits are tested first: 3e9
// becomes 2147483647. NaN becomes 0, and -2.9 is cut to -2.
std::int32_t saturate_i32(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// A stored older-layout record taken into core record `core`, converted to the core kind.
void take_legacy(P& into, const P& stored, int core) {
  const auto number = as_number(stored);
  const P::Kind target = into.kind();
  if (!number || target == P::Kind::Colour || target == P::Kind::Text) {
    // No numeric conversion applies, so the stored value replaces the default together with its
    // kind.
    into.value = stored.value;
  } else if (target == P::Kind::Int32) {
    into.value = saturate_i32(*number);
  } else if (target == P::Kind::Real) {
    // Core records 4 and 5 lose their sign, so a stored -0.6 arrives as 0.6; other reals keep
    // theirs.
    into.value = (core == 4 || core == 5) ? std::fabs(*number) : *number;
  } else if (target == P::Kind::Bool) {
    into.value = std::isnan(*number) || *number != 0.0;
  } else {
    into.value = stored.value;
  }
  into.flag = stored.flag;
}

}  // namespace

std::vector<VisualStyleProperty> VisualStyle::core_properties() const {
  std::vector<P> core = core_defaults();
  const std::size_t n = properties.size();
  if (n >= 28) {
    // Records from 28 on are left out here; extended_properties deals with those.
    for (std::size_t i = 0; i < 28; ++i) core[i] = properties[i];
  } else if (n == 24 || n == 23) {
    // The DWG older layout holds the legacy list but its last record (45), in the same order:
    // its display settings, brightness and shadow type are the core records 25 to 27.
    for (std::size_t i = 0; i < n; ++i)
      if (kLegacyToCore[i] >= 0) take_legacy(core[static_cast<std::size_t>(kLegacyToCore[i])], properties[i], kLegacyToCore[i]);
  } else {
    // Fewer than 23 records, or 25 to 27, are taken as the start of a core list. With 25,
    // positions 25 to 27 keep their defaults.
    for (std::size_t i = 0; i < n; ++i) core[i] = properties[i];
  }
  // These positions come from the style's fields, so this must follow the copying above or stored
  // records would win. Only the value is replaced, as an Int32; the flag stays as it was.
  const std::array<std::pair<std::size_t, std::int32_t>, 6> fixed{{{0, face_lighting_model},
                                                                   {1, face_lighting_quality},
                                                                   {2, face_color_mode},
                                                                   {3, static_cast<std::int32_t>(face_modifier)},
                                                                   {7, static_cast<std::int32_t>(edge_model)},
                                                                   {8, static_cast<std::int32_t>(edge_style)}}};
  for (const auto& [i, v] : fixed) core[i].value = v;
  return core;
}

std::vector<VisualStyleProperty> VisualStyle::legacy_properties() const {
  // A full older list goes back untouched, without the style's fields being applied to it.
  if (properties.size() == 24) return properties;
  if (properties.size() == 23) {
    std::vector<P> out = properties;
    // The 23-record layout lacks just the last record, so a default one completes it.
    out.push_back(P::real(0.0));
    return out;
  }
  const std::vector<P> core = core_properties();
  std::vector<P> out;
  out.reserve(24);
  for (std::size_t i = 0; i < 24; ++i) {
    // Positions 18 and 23 are the -1 entries of kLegacyToCore. They need values of their own here,
    // since -1 cast to size_t would index far outside the core list.
    if (i == 18) {
      out.push_back(P::int16(0));
    } else if (i == 23) {
      out.push_back(P::real(0.0));
    } else {
      // The core kind is kept with no conversion back: position 0 takes core record 4, by default
      // the real 0.6.
      out.push_back(core[static_cast<std::size_t>(kLegacyToCore[i])]);
    }
  }
  return out;
}

std::vector<VisualStyleProperty> VisualStyle::extended_properties() const {
  // Needs at least 58 records and returns those at 28 to 57. A shorter list gets the defaults
  // below, whose order is their meaning.
  if (properties.size() > 57) return {properties.begin() + 28, properties.begin() + 58};
  std::vector<P> out;
  out.reserve(30);
  out.push_back(P::boolean(false));
  out.push_back(P::boolean(true));
  out.push_back(P::boolean(true));
  // Fills positions 3 to 8, six entries.
  for (int i = 3; i <= 8; ++i) out.push_back(P::boolean(false));
  out.push_back(P::int32(50));
  out.push_back(P::real(0.0));
  out.push_back(P::real(1.0));
  out.push_back(P::int32(0));
  out.push_back(P::colour(Color::true_color(0, 0, 0)));
  out.push_back(P::int32(50));
  out.push_back(P::int32(3));
  out.push_back(P::colour(Color::true_color(0, 0, 255)));
  out.push_back(P::boolean(false));
  out.push_back(P::int32(50));
  out.push_back(P::int32(50));
  out.push_back(P::int32(50));
  out.push_back(P::boolean(false));
  out.push_back(P::int32(50));
  // This entry and the next, positions 23 and 24, carry flag 0 where the others have 1.
  out.push_back(P::colour(Color::by_layer(), 0));
  out.push_back(P::real(1.0, 0));
  out.push_back(P::int32(2));
  out.push_back(P::text("strokes_ogs.tif"));
  out.push_back(P::boolean(false));
  out.push_back(P::real(1.0));
  out.push_back(P::real(1.0));
  return out;
}

bool Material::has_advanced_data() const {
  // The numbers compared here repeat the member defaults in Material and must change with them.
  // The comparison is exact, `advanced_data` alone is enough for true, and the normal map counts
  // as soon as one of its members differs, for example a blend factor of 0.5.
  return color_bleed_scale != 1.0 || indirect_bump_scale != 1.0 || reflectance_scale != 1.0 ||
         transmittance_scale != 1.0 || normal_map_strength != 1.0 || luminance != 0.0 || luminance_mode != 0 ||
         normal_map_method != 0 || advanced_data || two_sided != 0 || anonymous != 0 || global_illumination != 0 ||
         final_gather != 0 || !(normal_map == MaterialMap{});
}

}  // namespace drevanto::objects
