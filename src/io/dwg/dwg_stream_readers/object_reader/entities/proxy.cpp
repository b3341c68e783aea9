/*
 * Reads a proxy entity and, where its entity data decodes as a registered-class envelope, returns
 * that class record instead. The header fields come first, and their layout depends on both
 * version arguments. Everything left in the record is then taken as raw payload and references, so
 * a new header field has to be read before that step.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy.hpp"

#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

namespace drevanto::io::dwg {

entities::ProxyEntityData read_proxy_entity(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                            std::vector<std::uint8_t> graphics, Handle base) {
  entities::ProxyEntityData out;
  DwgBitReader& main = reader.main();
  out.class_id = main.read_bit_long();
  if (release >= DxfVersion::AC1018) out.proxy_text = reader.read_variable_text();
  if (release >= DxfVersion::AC1032) {
    out.drawing_version = main.read_bit_long();
    out.maintenance_version = main.read_bit_long();
    // Builds the packed word that older releases store: maintenance version in the high half,
    // drawing version in the low half. Drawing version 33 with maintenance version 2 gives
    // 0x20021. The mask keeps a negative or wide drawing version out of the high half.
    out.format_version = (static_cast<std::uint32_t>(out.maintenance_version) << 16) |
                         (static_cast<std::uint32_t>(out.drawing_version) & 0xFFFF);
  } else {
    // One packed word holds both versions: 0x00030019 gives drawing version 25 and maintenance
    // version 3.
    const auto word = static_cast<std::uint32_t>(main.read_bit_long());
    out.format_version = word;
    out.drawing_version = static_cast<std::int32_t>(word & 0xFFFF);
    out.maintenance_version = static_cast<std::int16_t>(word >> 16);
  }
  if (family >= DwgVersion::AC15) out.source_data_format = main.read_bit();

  // The entity data: every main bit left (none once any stream failed), then the strings and the
  // references.
  RecordRest rest = read_record_rest(reader, base);
  out.data_payload = objects::ProxyPayload::from_bytes(rest.data, rest.data_bits, true);
  out.string_payload = objects::ProxyPayload::from_bytes(rest.strings, rest.string_bits, true);
  out.object_references = std::move(rest.references);

  out.graphics_payload = objects::ProxyPayload::from_whole_bytes(graphics);
  return out;
}

ProxyEntityRecord read_proxy_entity_record(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                           std::vector<std::uint8_t> graphics, Handle base) {
  entities::ProxyEntityData proxy = read_proxy_entity(reader, family, release, std::move(graphics), base);
  // Only the data payload is tested. On success the proxy's graphics, string payload and version
  // fields are not carried over into the class record.
  auto envelope = objects::decode_registered_class_envelope(proxy.data_payload);
  if (!envelope) return proxy;
  // The envelope holds no references of its own; the proxy's are the record's.
  return objects::RegisteredClassRecord{std::move(envelope->dxf_name), std::move(envelope->class_name),
                                        std::move(envelope->payload), std::move(envelope->properties),
                                        std::move(proxy.object_references)};
}

}  // namespace drevanto::io::dwg
