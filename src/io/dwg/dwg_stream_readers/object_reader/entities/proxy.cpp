#include "io/dwg/dwg_stream_readers/object_reader/entities/proxy.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "io/dwg/dwg_stream_readers/object_reader/payload_bits.hpp"

namespace drevanto::io::dwg {

namespace {

constexpr std::int64_t kMaxPayloadBits = std::numeric_limits<std::uint32_t>::max();

// The string-stream bits after the texts already read, when the record has a sound string stream.
std::pair<std::vector<std::uint8_t>, std::uint32_t> read_string_bits(DwgMergedReader& reader) {
  DwgBitReader* text = reader.text_reader();
  if (text == nullptr || text->has_error()) return {};
  const std::int64_t start = text->text_position_bits();
  const std::int64_t end = text->text_end_bits();
  if (start < 0 || end < 0) return {};
  // Never past the stream's own limit, so a damaged end cannot fault the copy.
  const std::int64_t n = std::min({std::max<std::int64_t>(end - start, 0), kMaxPayloadBits,
                                   std::max<std::int64_t>(text->limit_bits() - start, 0)});
  if (n == 0) return {};
  const std::int64_t saved = text->position_in_bits();
  text->set_position_in_bits(start);
  std::vector<std::uint8_t> bytes = copy_bits(*text, static_cast<std::uint64_t>(n));
  text->set_position_in_bits(saved);
  if (bytes.empty()) return {};
  return {std::move(bytes), static_cast<std::uint32_t>(n)};
}

}  // namespace

entities::ProxyEntityData read_proxy_entity(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                            std::vector<std::uint8_t> graphics, Handle base) {
  entities::ProxyEntityData out;
  DwgBitReader& main = reader.main();
  out.class_id = main.read_bit_long();
  if (release >= DxfVersion::AC1018) out.proxy_text = reader.read_variable_text();
  if (release >= DxfVersion::AC1032) {
    out.drawing_version = main.read_bit_long();
    out.maintenance_version = main.read_bit_long();
    out.format_version = (static_cast<std::uint32_t>(out.maintenance_version) << 16) |
                         (static_cast<std::uint32_t>(out.drawing_version) & 0xFFFF);
  } else {
    const auto word = static_cast<std::uint32_t>(main.read_bit_long());
    out.format_version = word;
    out.drawing_version = static_cast<std::int32_t>(word & 0xFFFF);
    out.maintenance_version = static_cast<std::int16_t>(word >> 16);
  }
  if (family >= DwgVersion::AC15) out.source_data_format = main.read_bit();

  // The entity data: every main bit left (0 once any stream failed), bounded by the stream itself.
  const std::int64_t data_bits = std::min(reader.main_remaining_bits(), kMaxPayloadBits);
  const std::vector<std::uint8_t> data = copy_bits(main, static_cast<std::uint64_t>(data_bits));
  out.data_payload =
      objects::ProxyPayload::from_bytes(data, data.empty() ? 0 : static_cast<std::uint32_t>(data_bits), true);

  auto [string_bytes, string_bits] = read_string_bits(reader);
  out.string_payload = objects::ProxyPayload::from_bytes(string_bytes, string_bits, true);

  // Each reference takes at least one byte, so the list is bounded by the handle stream's size.
  DwgBitReader& handles = reader.handle_source();
  while (!reader.any_error() && handles.remaining_bits() >= 8) {
    const HandleReference ref = reader.read_handle_reference(base);
    if (reader.any_error()) break;
    out.object_references.push_back({ref.handle, reference_kind(ref.code)});
  }

  out.graphics_payload = objects::ProxyPayload::from_whole_bytes(graphics);
  return out;
}

ProxyEntityRecord read_proxy_entity_record(DwgMergedReader& reader, DwgVersion family, DxfVersion release,
                                           std::vector<std::uint8_t> graphics, Handle base) {
  entities::ProxyEntityData proxy = read_proxy_entity(reader, family, release, std::move(graphics), base);
  auto envelope = objects::decode_registered_class_envelope(proxy.data_payload);
  if (!envelope) return proxy;
  // The envelope holds no references of its own; the proxy's are the record's.
  return objects::RegisteredClassRecord{std::move(envelope->dxf_name), std::move(envelope->class_name),
                                        std::move(envelope->payload), std::move(envelope->properties),
                                        std::move(proxy.object_references)};
}

}  // namespace drevanto::io::dwg
