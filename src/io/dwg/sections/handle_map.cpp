#include "io/dwg/sections/handle_map.hpp"

#include <algorithm>

namespace drevanto::io::dwg {
namespace {

// Bits beyond the 64th are dropped: a corrupt run of continuation bytes cannot shift
// past the width.
std::uint64_t read_modular_unsigned(std::span<const std::uint8_t> s, std::size_t& pos) {
  std::uint64_t v = 0;
  unsigned shift = 0;
  while (pos < s.size()) {
    const std::uint8_t b = s[pos++];
    if (shift < 64) v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
  }
  return v;
}

std::int64_t read_modular_signed(std::span<const std::uint8_t> s, std::size_t& pos) {
  std::uint64_t v = 0;
  unsigned shift = 0;
  bool negative = false;
  while (pos < s.size()) {
    const std::uint8_t b = s[pos++];
    const bool last = !(b & 0x80);
    // The final byte gives six bits and the sign; one cut short by the end of the section
    // gives its seven bits, and its 0x40 bit still decides the sign.
    const bool cut = !last && pos == s.size();
    const std::uint64_t bits = (last ? (b & 0x3F) : (b & 0x7F));
    if (shift < 64) v |= bits << shift;
    shift += 7;
    if (last || cut) {
      negative = (b & 0x40) != 0;
      break;
    }
  }
  const auto magnitude = static_cast<std::int64_t>(v & 0x7FFFFFFFFFFFFFFFull);
  return negative ? -magnitude : magnitude;
}

}  // namespace

HandleMap read_handles(std::span<const std::uint8_t> section) {
  HandleMap map;
  if (section.size() < 2) return map;
  // One entry takes at least two bytes.
  map.reserve(section.size() / 2);
  std::size_t p = 0;
  while (section.size() - p >= 2) {
    const std::size_t size = (static_cast<std::size_t>(section[p]) << 8) | section[p + 1];
    if (size < 3 || size > 2048) break;
    const std::size_t page_end = std::min(p + size, section.size());
    std::size_t pos = p + 2;
    std::uint64_t handle = 0;
    std::uint64_t offset = 0;
    while (pos < page_end) {
      handle += read_modular_unsigned(section, pos);
      offset += static_cast<std::uint64_t>(read_modular_signed(section, pos));
      map.insert_or_assign(handle, static_cast<std::int64_t>(offset));
    }
    pos = std::min(pos + 2, section.size());  // the check value, never verified
    if (section.size() - pos < 2) break;
    p = pos;
  }
  return map;
}

}  // namespace drevanto::io::dwg
