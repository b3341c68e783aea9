// ACAD_PROXY_ENTITY records: the proxy's class ids and drawing format, its graphics, entity data
// and trailing data (all hexadecimal 310 text) and the object references of its data section. A
// proxy whose entity data is this library's registered-class envelope comes back as that class.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "entities/extended_entity.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "objects/registered_class_envelope.hpp"

namespace drevanto::io::dxf::reader {

namespace {

constexpr std::int32_t kProxyDefaultClassId = 498;

// An i32 that fits (or a boolean's byte); `fallback` for anything else.
std::int32_t proxy_i32_or(const DxfCodePair& p, std::int32_t fallback) {
  return field_detail::integer_of<std::int32_t>(p).value_or(fallback);
}

// max(0, value) of an integer pair, 0 for any other pair.
std::uint64_t proxy_size_of(const DxfCodePair& p) {
  return p.is_integer() && p.integer > 0 ? static_cast<std::uint64_t>(p.integer) : 0;
}

std::uint32_t proxy_bits_of(const DxfCodePair& p) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(proxy_size_of(p), std::numeric_limits<std::uint32_t>::max()));
}

std::optional<objects::ReferenceKind> proxy_reference_kind(std::int32_t code) {
  switch (code) {
    case 350: return objects::ReferenceKind::SoftOwner;
    case 360: return objects::ReferenceKind::HardOwner;
    case 330: return objects::ReferenceKind::SoftPointer;
    case 340: return objects::ReferenceKind::HardPointer;
    default: return std::nullopt;
  }
}

struct ProxyReading {
  entities::ProxyEntityData d;
  std::int32_t format_low = 0;
  std::int32_t format_high = 0;
  // Sizes are as declared; the byte lists only ever hold what the record's 310 pairs held.
  std::optional<std::uint64_t> proxy_graphics_size;
  std::uint64_t entity_graphics_size = 0;
  std::uint32_t data_bits = 0;
  std::uint32_t trailing_bits = 0;
  bool in_data_section = false;
  std::string marker;
  std::vector<std::uint8_t> entity_graphics, proxy_graphics, data;
  // The string stream's own run (311); files without it carry the stream behind the data.
  std::optional<std::vector<std::uint8_t>> strings;

  bool in_entity_part() const { return marker == "AcDbEntity"; }

  // True when the pair is the proxy's own; the rest go to the common routine.
  bool take(const DxfCodePair& p) {
    switch (p.code) {
      case 70:
        d.source_data_format = p.is_bool() ? p.boolean : (p.as_int16().value_or(0) != 0);
        return true;
      case 71: format_low = proxy_i32_or(p, 0); return true;
      case 90: d.proxy_class_id = proxy_i32_or(p, kProxyDefaultClassId); return true;
      case 91: d.class_id = proxy_i32_or(p, 0); return true;
      case 95: d.format_version = static_cast<std::uint32_t>(proxy_i32_or(p, 0)); return true;
      case 97: format_high = proxy_i32_or(p, 0); return true;
      case 92: case 160:
        if (in_entity_part()) {
          entity_graphics_size = proxy_size_of(p);
        } else {
          proxy_graphics_size = proxy_size_of(p);
          in_data_section = false;
        }
        return true;
      case 93: case 161:
        data_bits = proxy_bits_of(p);
        in_data_section = true;
        return true;
      case 96: case 162:
        trailing_bits = proxy_bits_of(p);
        in_data_section = true;
        return true;
      case 94: return true;
      case 100: marker = p.value; return true;
      default: break;
    }
    if (const auto kind = proxy_reference_kind(p.code)) {
      if (!in_data_section) return false;
      d.object_references.push_back({parse_handle(p.value), *kind});
      return true;
    }
    if (p.code == 311 && in_data_section && !in_entity_part()) {
      if (!strings) strings.emplace();
      append_hex_bytes(*strings, p.value);
      return true;
    }
    if (p.code >= 310 && p.code <= 319) {
      if (in_entity_part()) {
        append_hex_bytes(entity_graphics, p.value);
      } else if (in_data_section || (proxy_graphics_size && proxy_graphics.size() >= *proxy_graphics_size)) {
        append_hex_bytes(data, p.value);
      } else {
        append_hex_bytes(proxy_graphics, p.value);
      }
      return true;
    }
    return false;
  }

  // Cuts the byte lists to their declared sizes, splits the trailing data off the entity data
  // and settles the drawing format.
  void finish(entities::EntityCommon& common) {
    if (entity_graphics_size != 0) {
      entity_graphics.resize(static_cast<std::size_t>(std::min<std::uint64_t>(entity_graphics.size(), entity_graphics_size)));
      common.proxy_graphics_mut() = std::move(entity_graphics);
    }
    proxy_graphics.resize(static_cast<std::size_t>(std::min<std::uint64_t>(proxy_graphics.size(), proxy_graphics_size.value_or(0))));

    if (format_low != 0 || format_high != 0) {
      d.format_version = (static_cast<std::uint32_t>(format_high) << 16) | (static_cast<std::uint32_t>(format_low) & 0xFFFFu);
    } else {
      format_low = static_cast<std::int32_t>(d.format_version & 0xFFFFu);
      format_high = static_cast<std::int32_t>(d.format_version) >> 16;
    }
    d.drawing_version = format_low;
    d.maintenance_version = format_high;

    ProxyPayloads payloads = split_proxy_payloads(data, data_bits, strings, trailing_bits);
    d.data_payload = std::move(payloads.data);
    d.string_payload = std::move(payloads.strings);
  }
};

}  // namespace

EntityReadResult read_acad_proxy_entity(SectionReader& sr, const EntityReadInput&) {
  entities::ExtendedEntity e;
  ProxyReading r;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (r.take(p)) return {};
    return apply_common_entity_pair(sr, p, e.common);
  });
  if (!ok) return Unexpected(ok.error());
  r.finish(e.common);

  if (auto envelope = objects::decode_registered_class_envelope(r.d.data_payload)) {
    // Our own class entity carried as a proxy: it comes back under its own name.
    if (!r.proxy_graphics.empty()) e.common.proxy_graphics_mut() = std::move(r.proxy_graphics);
    e.extended_kind = entities::ExtendedEntityKind::Named;
    e.stored_class_name = envelope->dxf_name;
    e.registered_class = objects::RegisteredClassRecord{std::move(envelope->dxf_name), std::move(envelope->class_name),
                                                        std::move(envelope->payload), std::move(envelope->properties),
                                                        std::move(r.d.object_references)};
    return boxed_entity(std::move(e));
  }
  const auto graphics_bits =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r.proxy_graphics.size()} * 8, std::numeric_limits<std::uint32_t>::max()));
  r.d.graphics_payload = objects::ProxyPayload::from_bytes(r.proxy_graphics, graphics_bits, false);
  e.extended_kind = entities::ExtendedEntityKind::ProxyEntity;
  e.proxy = std::move(r.d);
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
