#pragma once
#include <optional>

#include "entities/acis_data.hpp"
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// An ACIS-carrying entity; 3DSOLID, REGION and BODY share this layout.
struct Region final : EntityKind<Region, EntityType::Region> {
  EntityCommon common;
  std::optional<Handle> history_handle;
  AcisData acis;
  // A reference point of the body.
  Vector3 point;

  std::string_view type_name() const override { return "REGION"; }
};

}  // namespace drevanto::entities
