/*
 * Turns the raw R2007 metadata bytes into 64-bit words, or reports how many bytes were given when
 * there are too few.
 */
#include "io/dwg/dwg_version/file_header.hpp"

#include <charconv>

namespace drevanto::io::dwg {

Result<Dwg21CompressedMetadata> Dwg21CompressedMetadata::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSize) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, bytes.size());
    std::string m = "AC1021 metadata buffer too small: ";
    m.append(buf, r.ptr);
    m += " bytes, expected at least 0x110 (272)";
    return Unexpected(DxfError::invalid_format(std::move(m)));
  }
  Dwg21CompressedMetadata out;
  for (std::size_t w = 0; w < out.words.size(); ++w) {
    std::uint64_t v = 0;
    // Assembling by shifts gives the same words on any host byte order; the size check above keeps
    // every index in range.
    for (std::size_t i = 0; i < 8; ++i) v |= std::uint64_t{bytes[8 * w + i]} << (8 * i);
    out.words[w] = v;
  }
  return out;
}

}  // namespace drevanto::io::dwg
