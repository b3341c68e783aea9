/*
 * Translates between class-based entity kinds and their record names. Going out, class_name picks
 * a fixed name from the kind, using sub_kind as an index for the two grouped kinds, or returns the
 * stored name. Coming in, empty_entity_from_dxf_name searches the dynamic-block table and hands
 * back the position it found, so both directions depend on the same table order.
 */
#include "entities/extended_entity.hpp"

#include <array>
#include <cstddef>

namespace drevanto::entities {

namespace {

// Indexed by sub_kind, so reordering the entries would rename existing records.
constexpr std::array<std::string_view, 4> kLegacyNames = {"REPEAT", "ENDREP", "LOAD", "JUMP"};
// The position is the sub_kind: 0 to 7 are parameters, 9 to 14 are grips, and entry 8 must stay in
// step with kAngularConstraintSubKind.
constexpr std::array<std::string_view, 15> kDynamicBlockNames = {
    "ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY",
    "LINEARPARAMETERENTITY",    "POINTPARAMETERENTITY",     "ROTATIONPARAMETERENTITY",
    "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY",       "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
    "FLIPGRIPENTITY",           "LINEARGRIPENTITY",         "POLARGRIPENTITY",
    "ROTATIONGRIPENTITY",       "VISIBILITYGRIPENTITY",     "XYGRIPENTITY"};

// The sub-kind of the angular constraint parameter entity, which carries data of its own.
constexpr std::uint8_t kAngularConstraintSubKind = 8;

}  // namespace

std::optional<std::uint8_t> DynamicBlockData::empty_entity_from_dxf_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t k = 0; k < kDynamicBlockNames.size(); ++k) {
    if (k == kAngularConstraintSubKind) continue;
    const std::string_view candidate = kDynamicBlockNames[k];
    // Equal lengths keep candidate[i] in range below.
    if (candidate.size() != name.size()) continue;
    bool equal = true;
    for (std::size_t i = 0; i < name.size() && equal; ++i) {
      const char c = name[i];
      // The table is upper case already, so folding the input is enough: "FlipGripEntity" matches
      // entry 9.
      const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      equal = upper == candidate[i];
    }
    if (equal) return static_cast<std::uint8_t>(k);
  }
  return std::nullopt;
}

std::string_view ExtendedEntity::class_name() const {
  switch (extended_kind) {
    case ExtendedEntityKind::Camera: return "CAMERA";
    case ExtendedEntityKind::SectionObject: return "SECTIONOBJECT";
    case ExtendedEntityKind::ArcAlignedText: return "ARCALIGNEDTEXT";
    case ExtendedEntityKind::RText: return "RTEXT";
    case ExtendedEntityKind::PositionMarker: return "POSITIONMARKER";
    case ExtendedEntityKind::CoordinationModel: return "COORDINATION_MODEL";
    case ExtendedEntityKind::PointCloud: return "ACDBPOINTCLOUD";
    case ExtendedEntityKind::PointCloudEx: return "ACDBPOINTCLOUDEX";
    case ExtendedEntityKind::ProxyEntity: return "ACAD_PROXY_ENTITY";
    case ExtendedEntityKind::OleFrame: return "OLEFRAME";
    case ExtendedEntityKind::LayoutPrintConfig: return "LAYOUTPRINTCONFIG";
    case ExtendedEntityKind::Format: return "Format";
    case ExtendedEntityKind::LegacyRecord:
      // Sub-kinds past JUMP do not occur; they answer JUMP rather than an empty name.
      return kLegacyNames[sub_kind < kLegacyNames.size() ? sub_kind : kLegacyNames.size() - 1];
    case ExtendedEntityKind::DynamicBlockEntity:
      return sub_kind < kDynamicBlockNames.size() ? kDynamicBlockNames[sub_kind] : "DYNAMICBLOCKENTITY";
    case ExtendedEntityKind::Named: return stored_class_name;
  }
  // Reached when the kind holds a value outside the enumerators. A view of stored_class_name is
  // valid only while that string is unchanged.
  return stored_class_name;
}

}  // namespace drevanto::entities
