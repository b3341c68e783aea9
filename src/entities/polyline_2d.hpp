#pragma once
#include <optional>
#include <vector>

#include "entities/entity.hpp"
#include "entities/polyline.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Vertex2D {
  Vector3 location;
  double start_width = 0.0;
  double end_width = 0.0;
  double bulge = 0.0;
  // Radians (curve-fit tangent).
  double tangent_direction = 0.0;
  std::int32_t id = 0;
  std::uint8_t flags = 0;
  // The vertex record's own handle; 0 when the source gave none (the writer invents one).
  Handle handle = 0;
};

struct Polyline2D final : EntityKind<Polyline2D, EntityType::Polyline2D> {
  EntityCommon common;
  // The source's SEQEND record, kept so that a drawing written again keeps its handle.
  std::optional<Handle> seqend_handle;
  std::vector<Vertex2D> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  double thickness = 0.0;
  double elevation = 0.0;
  Vector3 normal = Vector3::unit_z();
  // POLYLINE flag bits as read (1 closed, 128 linetype generation).
  std::uint16_t flags = 0;
  std::uint8_t smooth_type = 0;

  std::string_view type_name() const override { return "POLYLINE"; }
};

}  // namespace drevanto::entities
