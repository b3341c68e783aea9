#include "entities/extended_entity.hpp"

#include <array>

namespace drevanto::entities {

namespace {

constexpr std::array<std::string_view, 4> kLegacyNames = {"REPEAT", "ENDREP", "LOAD", "JUMP"};
constexpr std::array<std::string_view, 15> kDynamicBlockNames = {
    "ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY",
    "LINEARPARAMETERENTITY",    "POINTPARAMETERENTITY",     "ROTATIONPARAMETERENTITY",
    "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY",       "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
    "FLIPGRIPENTITY",           "LINEARGRIPENTITY",         "POLARGRIPENTITY",
    "ROTATIONGRIPENTITY",       "VISIBILITYGRIPENTITY",     "XYGRIPENTITY"};

}  // namespace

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
  return stored_class_name;
}

}  // namespace drevanto::entities
