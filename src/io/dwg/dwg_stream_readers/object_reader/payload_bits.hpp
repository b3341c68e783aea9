#pragma once
// Pieces shared by the readers of records that carry opaque payloads (proxies, xrecords).
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "objects/xrecord.hpp"

namespace drevanto::io::dwg {

// `bits` bits from the reader's position into ceil(bits / 8) bytes, most significant bit first,
// the last byte padded with zeros; empty when the reader has fewer bits left.
std::vector<std::uint8_t> copy_bits(DwgBitReader& r, std::uint64_t bits);

// The reference kind of a handle-reference code: 2 soft owner, 3 hard owner, 4 soft pointer,
// 5 hard pointer, anything else undefined.
objects::ReferenceKind reference_kind(std::uint8_t code);

}  // namespace drevanto::io::dwg
