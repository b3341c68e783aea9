#pragma once
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

inline constexpr std::uint8_t kUnderlayPdf = 0;
inline constexpr std::uint8_t kUnderlayDwf = 1;
inline constexpr std::uint8_t kUnderlayDgn = 2;

struct Underlay final : EntityKind<Underlay, EntityType::Underlay> {
  EntityCommon common;
  // 0 PDF, 1 DWF, 2 DGN.
  std::uint8_t underlay_kind = kUnderlayPdf;
  Handle definition_handle = 0;
  Vector3 insertion_point;
  Vector3 scale{1.0, 1.0, 1.0};
  // Radians.
  double rotation = 0.0;
  Vector3 normal = Vector3::unit_z();
  // 1 clipping on, 2 underlay on, 4 monochrome, 8 adjust for background.
  std::uint8_t flags = 2;
  // Written as bit 16 of group 280.
  bool clip_inverted = false;
  std::uint8_t contrast = 100;
  std::uint8_t fade = 0;
  // The underlay's own units.
  std::vector<Vector2> clip_boundary;

  static Underlay make(std::uint8_t kind) {
    Underlay u;
    u.underlay_kind = kind;
    return u;
  }

  // The clip boundary rotated, scaled (x and y only) and placed at the insertion point.
  std::vector<Vector3> world_clip_boundary() const;

  std::string_view type_name() const override;
};

}  // namespace drevanto::entities
