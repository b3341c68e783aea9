#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "entities/entity.hpp"
#include "entities/proxy_entity_data.hpp"
#include "entities/unknown_entity.hpp"
#include "io/dxf/writer/section_writer/dxf_section_writer.hpp"
#include "io/dxf/writer/write_result.hpp"
#include "objects/proxy_object.hpp"
#include "objects/proxy_payload.hpp"
#include "objects/semantic_property.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dxf::writer {

// The groups after a proxy record's subclass marker.
struct ProxyPayloadGroups {
  std::int32_t class_id = 498;             // 90: 498 entity, 499 object
  std::uint32_t application_class_id = 0;  // 91
  std::uint32_t drawing_version = 0;       // the low half of 95, or 71
  std::uint32_t maintenance_version = 0;   // the high half of 95, or 97
  bool data_format = false;                // 70
  // None writes no graphics groups at all; present but empty writes the count 0.
  std::optional<std::span<const std::uint8_t>> graphics;
  objects::ProxyPayloadView entity_data;
  objects::ProxyPayloadView object_data;
  // The references as a list, or as a proxy body packs them: the one, then the other.
  std::span<const objects::ObjectReference> references;
  objects::PackedReferences packed_references;
  // Data in DXF form (an object's, flag 70 set) decoded into its groups: written in place of the
  // bit counts, the binary run and the references, from release 2000 on.
  const std::vector<objects::XRecordEntry>* data_groups = nullptr;
};

inline constexpr std::int32_t kProxyEntityClassId = 498;
inline constexpr std::int32_t kProxyObjectClassId = 499;

// 0 ACAD_PROXY_ENTITY, the head without the common data's graphics, 100 AcDbProxyEntity and the
// proxy's groups.
[[nodiscard]] WriteResult write_proxy_entity_record(DxfSectionWriter& s, const entities::EntityCommon& common,
                                                    Handle owner, const ProxyPayloadGroups& g);

// The groups of a proxy carrying the rest of a DWG record: `class_id` 498 or 499, the record's
// class number, its drawing format, no graphics, its data and string bits and its references.
ProxyPayloadGroups proxy_body_groups(const objects::ProxyBody& body, std::int32_t class_id);

// 90, 91, the versions (95, or 71 and 97 from AC1032 on), 70, the graphics, the bit counts, the
// entity and object data bytes as one binary run, the references and the closing 94 0; or, after
// the graphics, the data's groups.
[[nodiscard]] WriteResult write_proxy_payload(DxfTextWriter& w, DxfVersion target, const ProxyPayloadGroups& g);

// An ACAD_PROXY_ENTITY as read: the head without the common data's graphics, then the proxy's
// groups, its own graphics standing first.
[[nodiscard]] WriteResult write_proxy_entity(DxfSectionWriter& s, const entities::EntityCommon& common,
                                             const entities::ProxyEntityData& proxy, Handle owner);

// A class entity that holds raw record data, written as an ACAD_PROXY_ENTITY whose entity data
// is the registered-class envelope of its name, class, kept groups and data, so a later read
// restores the class entity.
[[nodiscard]] WriteResult write_registered_class_entity(DxfSectionWriter& s, const entities::EntityCommon& common,
                                                        std::string_view record_name, std::string_view class_name,
                                                        const objects::ProxyPayload& raw_data,
                                                        std::span<const objects::SemanticProperty> properties,
                                                        std::span<const objects::ObjectReference> references,
                                                        Handle owner);

// 0 the record name, then every kept group as text in stored order; no head (the groups hold
// the record's own).
[[nodiscard]] WriteResult write_raw_group_record(DxfTextWriter& w, std::string_view record_name,
                                                 std::span<const std::pair<std::int32_t, std::string>> groups);

// An entity kept as its DXF groups: 0 its name, the head and the groups. One kept as raw DWG
// bits is written as an ACAD_PROXY_ENTITY of its proxy body with its common data's graphics; with
// neither it fails as not implemented, so the section leaves it out and reports it.
[[nodiscard]] WriteResult write_unknown_entity(DxfSectionWriter& s, const entities::UnknownEntity& e, Handle owner);

// An ACAD_PROXY_OBJECT as read, with its admitted reactors and extension dictionary.
[[nodiscard]] WriteResult write_proxy_object(DxfSectionWriter& s, const objects::ProxyObject& o);

}  // namespace drevanto::io::dxf::writer
