/*
 * Checks a payload against the kind table, names solid-history nodes and starts new dynamic-block
 * objects.
 */
#include "objects/dynamic_block.hpp"

#include <array>
#include <utility>

namespace drevanto::objects {

bool has_declared_shape(const DynamicBlockPayload& payload) {
  // Each row of the table becomes one case, so a new row extends this check and the enum together.
  switch (payload.kind) {
#define X(number, kind, shape) \
  case DynamicBlockKind::kind: \
    return std::holds_alternative<shape>(payload.body);
#include "objects/dynamic_block_kinds.def"
#undef X
  }
  // Reached when kind holds a number that no row declares.
  return false;
}

std::string_view solid_history_node_name(SolidHistoryNodeKind kind) {
  // The position is the kind's number, so the order matters: 1 gives ACSH_BOX_CLASS, while 16 is
  // past the end and gives an empty view.
  static constexpr std::array<std::string_view, 16> kNames = {
      "",
      "ACSH_BOX_CLASS",
      "ACSH_WEDGE_CLASS",
      "ACSH_SPHERE_CLASS",
      "ACSH_CYLINDER_CLASS",
      "ACSH_CONE_CLASS",
      "ACSH_PYRAMID_CLASS",
      "ACSH_TORUS_CLASS",
      "ACSH_BOOLEAN_CLASS",
      "ACSH_BREP_CLASS",
      "ACSH_FILLET_CLASS",
      "ACSH_CHAMFER_CLASS",
      "ACSH_SWEEP_CLASS",
      "ACSH_EXTRUSION_CLASS",
      "ACSH_LOFT_CLASS",
      "ACSH_REVOLVE_CLASS",
  };
  const auto i = static_cast<std::size_t>(kind);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

DynamicBlockData DynamicBlockData::make(SharedName dxf_name, SharedName class_name) {
  DynamicBlockData d;
  d.dxf_name = std::move(dxf_name);
  d.class_name = std::move(class_name);
  return d;
}

}  // namespace drevanto::objects
