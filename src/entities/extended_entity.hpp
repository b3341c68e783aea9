#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entities/entity.hpp"
#include "entities/proxy_entity_data.hpp"
#include "entities/structured_storage.hpp"
#include "objects/registered_class_envelope.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

enum class ExtendedEntityKind : std::uint8_t {
  Camera,
  SectionObject,
  ArcAlignedText,
  RText,
  PositionMarker,
  CoordinationModel,
  PointCloud,
  PointCloudEx,
  ProxyEntity,
  OleFrame,
  LayoutPrintConfig,
  Format,
  // `sub_kind` 0..3: REPEAT, ENDREP, LOAD, JUMP.
  LegacyRecord,
  // `sub_kind` selects the dynamic-block entity name.
  DynamicBlockEntity,
  // The class name is `stored_class_name`.
  Named,
};

// The data of an OLEFRAME record: its two header words and the decoded OLE data.
struct OleFrameContent {
  std::int16_t flags = 0;
  std::int16_t mode = 0;
  StructuredStoragePayload payload;

  friend bool operator==(const OleFrameContent&, const OleFrameContent&) = default;
};

// A class-based entity kept with its class and data.
struct ExtendedEntity final : EntityKind<ExtendedEntity, EntityType::ExtendedEntity> {
  EntityCommon common;
  ExtendedEntityKind extended_kind = ExtendedEntityKind::Named;
  std::uint8_t sub_kind = 0;
  std::string stored_class_name;
  // Set for the OLEFRAME kind.
  std::optional<OleFrameContent> ole_frame;
  // Set for the ACAD_PROXY_ENTITY kind.
  std::optional<ProxyEntityData> proxy;
  // Set for a registered-class record (kind Named, `stored_class_name` its DXF name) rebuilt
  // from a proxy that carried this library's envelope.
  std::optional<objects::RegisteredClassRecord> registered_class;
  // The kind's values as the readers keep them: DXF pairs and raw DWG data.
  std::vector<std::pair<std::int32_t, std::string>> dxf_pairs;
  std::vector<std::uint8_t> data;
  std::uint64_t data_bit_size = 0;

  std::string_view class_name() const;

  std::string_view type_name() const override { return "EXTENDED_ENTITY"; }
};

}  // namespace drevanto::entities
