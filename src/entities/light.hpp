/*
 * Holds the values of a light entity as plain data, with the web light values in a struct of their
 * own that a light carries only when it has them. A default light is a point light that is on, in
 * color 7 at intensity 1, with no attenuation limits and no shadows.
 */
#pragma once
#include <array>
#include <optional>
#include <string>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The photometric (web) light values, in layout order.
struct PhotometricLight {
  std::string web_file;
  // The empty braces zero the elements; without them a default-initialized array of doubles would
  // hold indeterminate values.
  std::array<double, 3> reals{};         // 40, 41, 42
  Vector3 web_rotation;                  // 43/53/63
  Vector3 web_flux;                      // 46, 47, 48
  std::array<double, 6> more_reals{};    // 49 to 54
  std::array<std::int16_t, 8> ints{};    // 70 to 77
  bool flag = false;                     // 290
};

struct Light final : EntityKind<Light, EntityType::Light> {
  EntityCommon common;
  std::string name;
  std::int32_t version = 1;
  // 1 distant, 2 point, 3 spot.
  std::uint16_t light_type = 2;
  bool status = true;
  bool plot_glyph = false;
  Color color = Color::index(7);
  double intensity = 1.0;
  Vector3 position;
  Vector3 target;
  std::uint16_t attenuation_type = 0;
  bool use_attenuation_limits = false;
  double attenuation_start = 0.0;
  double attenuation_end = 0.0;
  // Radians.
  double hotspot_angle = 0.0;
  double falloff_angle = 0.0;
  bool cast_shadows = false;
  std::uint16_t shadow_type = 0;
  std::uint16_t shadow_map_size = 0;
  std::uint8_t shadow_softness = 0;
  // When set, group 295 follows.
  bool photometric_section = false;
  // Independent of `photometric_section`: setting or clearing one leaves the other as it was.
  std::optional<PhotometricLight> photometric;

  std::string_view type_name() const override { return "LIGHT"; }
};

}  // namespace drevanto::entities
