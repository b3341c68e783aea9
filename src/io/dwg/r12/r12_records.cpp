/*
 * Supplies the small pieces that turn release-12 bytes into record values: number text, the record
 * CRC, text decoding and the cursor's multi-byte reads. Those reads all take their bytes through
 * `bytes()`, so one past the end gets an empty span, loops zero times and yields 0 with the
 * failure flag set. `up_to_nul` only borrows the field's bytes, so its view must not outlive them.
 */
#include "io/dwg/r12/r12_records.hpp"

#include "io/dwg/dwg_stream_readers/text_decoding.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace drevanto::io::dwg::r12 {
namespace {

// Entry i is the CRC register after shifting byte value i through eight steps; entry 1, for
// example, is 0xC0C1.
constexpr std::array<std::uint16_t, 256> make_crc_table() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
    t[i] = static_cast<std::uint16_t>(c);
  }
  return t;
}
constexpr auto kCrcTable = make_crc_table();

}  // namespace

std::string format_real(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation with no precision is the shortest round-trip text; the largest double has
  // 309 integer digits.
  char buf[400];
  // Tiny values also fit the buffer: 5e-324 takes 326 characters.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

const std::string* EntityRecord::find(std::int32_t code) const {
  for (const auto& p : pairs)
    if (p.code == code) return &p.value;
  return nullptr;
}

std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0xC0C1;
  // Empty input returns the seed itself.
  for (const auto b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
  return crc;
}

TextEncoding encoding_for_code_page(std::string_view code_page_name) {
  return io::dxf::encoding_from_code_page(code_page_name);
}

std::string decode_bytes(const TextEncoding& encoding, std::string_view bytes) {
  if (encoding) return encoding->decode(bytes).text;
  return decode_utf8_or_windows_1252(bytes);
}

std::string_view up_to_nul(std::span<const std::uint8_t> field) {
  const auto* p = reinterpret_cast<const char*>(field.data());
  const auto* nul = static_cast<const char*>(std::memchr(p, 0, field.size()));
  return std::string_view(p, nul ? static_cast<std::size_t>(nul - p) : field.size());
}

std::uint64_t ByteCursor::le(std::size_t n) {
  const auto s = bytes(n);
  std::uint64_t v = 0;
  // Walks from the last byte down, so the bytes 34 12 give 0x1234.
  for (std::size_t i = s.size(); i-- > 0;) v = (v << 8) | s[i];
  return v;
}

std::uint64_t ByteCursor::be(std::size_t n) {
  const auto s = bytes(n);
  std::uint64_t v = 0;
  for (const auto b : s) v = (v << 8) | b;
  return v;
}

double ByteCursor::f64() { return std::bit_cast<double>(le(8)); }

// A stored -1 for "none" is an error here, so callers must sort it out first.
Result<std::string> resolve_table_index(const std::vector<std::string>& names, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= names.size())
    return std::unexpected(format_error("Invalid R12 table index " + std::to_string(index)));
  return names[static_cast<std::size_t>(index)];
}

}  // namespace drevanto::io::dwg::r12
