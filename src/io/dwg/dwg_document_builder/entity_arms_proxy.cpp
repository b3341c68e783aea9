/*
 * Decodes a proxy entity record into an extended entity and appends it to the chunk. The record
 * reader returns one of two alternatives, and that choice decides whether the entity is a named
 * class entity or a plain proxy.
 */
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "entities/extended_entity.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy.hpp"

namespace drevanto::io::dwg {

namespace {
constexpr std::uint16_t kProxyEntityCode = 498;
}  // namespace

bool decode_proxy_entity_arm(EntityArmInput& in) {
  if (static_cast<std::uint16_t>(in.type_code) != kProxyEntityCode) return false;
  const DwgObjectReader& reader = *in.ctx.reader;
  std::vector<std::uint8_t> graphics;
  // Copied, so in.data keeps its graphics; without any, the reader gets an empty vector.
  if (in.data.graphics) graphics = *in.data.graphics;
  auto entity = std::make_shared<entities::ExtendedEntity>();
  ProxyEntityRecord record = read_proxy_entity_record(in.stream, reader.dwg_version(), reader.dxf_version(),
                                                      std::move(graphics), in.handle);
  if (auto* rc = std::get_if<objects::RegisteredClassRecord>(&record)) {
    // Our own class entity written out as a proxy: it comes back under its own name.
    entity->extended_kind = entities::ExtendedEntityKind::Named;
    // The name has to be copied before the next line moves the whole record away.
    entity->stored_class_name = rc->dxf_name;
    entity->registered_class = std::move(*rc);
  } else {
    entity->extended_kind = entities::ExtendedEntityKind::ProxyEntity;
    // With only two alternatives, std::get cannot throw here.
    entity->proxy = std::move(std::get<entities::ProxyEntityData>(record));
  }
  entity->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(entity));
  return true;
}

}  // namespace drevanto::io::dwg
