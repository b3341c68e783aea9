#pragma once
#include <optional>
#include <string>
#include <vector>

#include "entities/attribute_entity.hpp"
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// A block reference; a rectangular array (MINSERT) when a count is above 1 or `is_multiple`.
struct Insert final : EntityKind<Insert, EntityType::Insert> {
  EntityCommon common;
  // When present the insert is an ACDBVIEWREPBLOCKREFERENCE.
  std::optional<Handle> view_rep_handle;
  std::optional<Handle> seqend_handle;
  std::string block_name;
  std::vector<AttributeEntity> attributes;
  // Object coordinates.
  Vector3 insertion_point;
  double x_scale = 1.0;
  double y_scale = 1.0;
  double z_scale = 1.0;
  double rotation = 0.0;
  Vector3 normal = Vector3::unit_z();
  double column_spacing = 0.0;
  double row_spacing = 0.0;
  std::uint16_t column_count = 1;
  std::uint16_t row_count = 1;
  bool is_multiple = false;

  static Insert make(std::string block_name, const Vector3& insertion_point) {
    Insert i;
    i.block_name = std::move(block_name);
    i.insertion_point = insertion_point;
    return i;
  }

  bool is_minsert() const { return column_count > 1 || row_count > 1 || is_multiple; }
  std::string_view type_name() const override { return is_minsert() ? "MINSERT" : "INSERT"; }
};

}  // namespace drevanto::entities
