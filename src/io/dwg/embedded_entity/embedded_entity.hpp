#pragma once
// Entities kept inside other records (surface curves, history-node curves, the loft xrecords):
// a DWG type code, a bit count and the entity's body in DWG bit encoding, with no handles and no
// common entity data.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "entities/embedded_entity.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

struct EncodedEmbeddedEntity {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bit_count = 0;
  std::int32_t type_code = 0;
};

// The layout family embedded bits take for a release; an unknown release writes the newest.
DwgVersion embedded_family_for(DxfVersion release);

// None for an absent entity (type code or bit count 0, or fewer bytes than the count needs).
// Anything that does not decode cleanly comes back as the unknown kind holding the stored bits.
std::optional<entities::EmbeddedEntity> decode_embedded_entity(std::int32_t type_code, std::uint64_t bit_count,
                                                               std::vector<std::uint8_t> bytes, DwgVersion family,
                                                               DxfVersion release);

// The ACIS kind gives no bytes and its own type code; the unknown kind its stored bits unchanged.
// A region gives its modeler data as the DWG modeler writer lays it out for the release.
EncodedEmbeddedEntity encode_embedded_entity(const entities::EmbeddedEntity& entity, DwgVersion family,
                                             DxfVersion release);

// Takes `bit_count` bits of the main stream (most significant bit first) and decodes them. None when
// the count does not fit in what the main stream has left (the guard records its error).
std::optional<entities::EmbeddedEntity> read_embedded_entity(DwgMergedReader& r, std::int32_t type_code,
                                                             std::uint64_t bit_count, DwgVersion family,
                                                             DxfVersion release);

entities::EmbeddedEntity unknown_embedded_entity(std::vector<std::uint8_t> bytes, std::uint64_t bit_count,
                                                 std::int32_t type_code);

// True when a fresh encoding reproduces the stored bits, allowing the stored form up to seven zero
// bits of padding to a byte boundary.
bool encoding_matches_stored_bits(const EncodedEmbeddedEntity& encoded, std::int32_t stored_type_code,
                                  std::uint64_t stored_bit_count, std::span<const std::uint8_t> stored_bytes);

// Whether a set bit lies in [cursor, end) of `bytes`; moves the cursor past the first one found
// (to `end` when there is none).
bool next_set_bit_in_range(std::uint64_t& cursor, std::uint64_t end, std::span<const std::uint8_t> bytes);

}  // namespace drevanto::io::dwg
