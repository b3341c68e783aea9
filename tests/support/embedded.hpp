#pragma once
// What a kept entity stands for in the stored form (type code, bits, bytes), whatever its kind.
#include <cstdint>
#include <vector>

#include "io/dwg/embedded_entity/embedded_entity.hpp"

namespace drevanto::testing {

inline io::dwg::EncodedEmbeddedEntity stored_form(const entities::EmbeddedEntity& e) {
  return io::dwg::encode_embedded_entity(e, io::dwg::DwgVersion::AC24, DxfVersion::AC1032);
}
inline std::int32_t embedded_code(const entities::EmbeddedEntity& e) { return stored_form(e).type_code; }
inline std::uint64_t embedded_bits(const entities::EmbeddedEntity& e) { return stored_form(e).bit_count; }
inline std::vector<std::uint8_t> embedded_bytes(const entities::EmbeddedEntity& e) { return stored_form(e).bytes; }

}  // namespace drevanto::testing
