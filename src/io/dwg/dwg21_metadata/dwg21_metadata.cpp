/*
 * Copies the fixed-size block out of a longer or equal buffer, after which the header's named
 * accessors decode their words from that copy on demand.
 */
#include "io/dwg/dwg21_metadata/dwg21_metadata.hpp"

#include <algorithm>
#include <string>

#include "io/dwg/dwg_reader/byte_cursor.hpp"

namespace drevanto::io::dwg {

Result<Dwg21CompressedMetadata> Dwg21CompressedMetadata::from_bytes(std::span<const std::uint8_t> data) {
  if (data.size() < kSize) {
    std::string msg = "AC1021 metadata buffer too small: ";
    append_decimal(msg, static_cast<std::uint64_t>(data.size()));
    msg += " bytes, expected at least 0x110 (272)";
    return Unexpected(DxfError::invalid_format(std::move(msg)));
  }
  Dwg21CompressedMetadata m;
  std::copy_n(data.begin(), kSize, m.bytes.begin());
  return m;
}

std::uint64_t Dwg21CompressedMetadata::word(std::size_t index) const {
  // kSize / 8 is 34, so an index of 34 or more yields 0 instead of reading past the array.
  if (index >= kSize / 8) return 0;
  return load_le64(bytes.data() + index * 8);
}

}  // namespace drevanto::io::dwg
