#pragma once
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct SectionSymbolPoint {
  std::string label;
  Vector3 position;
  double value = 0.0;
  // An offset from `position`.
  Vector3 end_point;
  std::uint8_t flag = 0;
};

// SECTIONLINE.
struct SectionSymbol final : EntityKind<SectionSymbol, EntityType::SectionSymbol> {
  // The DWG reader accepts at most this many points.
  static constexpr std::int64_t kMaxPoints = 1'000'000;

  EntityCommon common;
  std::vector<SectionSymbolPoint> points;
  // Derived from the points after reading; not written.
  std::string label;
  Handle style_handle = 0;
  double scale = 1.0;
  Handle owner_view_handle = 0;
  Vector2 first_position;
  Vector2 last_position;
  double first_offset_y = 0.0;
  double last_offset_y = 0.0;
  std::int32_t value_1 = 0;
  std::int32_t value_2 = 0;
  std::int32_t point_count = 0;
  std::uint16_t view_symbol_value_1 = 0;
  std::uint16_t view_symbol_value_2 = 0;
  std::uint16_t section_symbol_value = 0;

  // Sets `label`, the first and last positions and offsets from the points.
  void derive_from_points();

  std::string_view type_name() const override { return "SECTIONLINE"; }
};

}  // namespace drevanto::entities
