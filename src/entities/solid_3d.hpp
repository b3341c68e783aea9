#pragma once
#include <optional>
#include <string>

#include "entities/acis_data.hpp"
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// An ACIS-carrying entity; 3DSOLID, REGION and BODY share this layout.
struct Solid3D final : EntityKind<Solid3D, EntityType::Solid3D> {
  EntityCommon common;
  std::optional<Handle> history_handle;
  AcisData acis;
  // A reference point of the body.
  Vector3 point;
  // The text of a DXF record's group 2, kept as read.
  std::string code_2_text;

  std::string_view type_name() const override { return "3DSOLID"; }
};

}  // namespace drevanto::entities
