#pragma once
// The shared vocabulary of the release-12 decoder: group-code/value pairs, records, the index-to-
// name lists, the record CRC and the byte cursor every part reads through.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "io/dxf/code_page/legacy_encoding.hpp"

namespace drevanto::io::dwg::r12 {

// One DXF group-code/value pair. The value text is final when the pair is made and may hold any
// character (line feeds included): it is a value, never DXF text.
struct R12Pair {
  std::int32_t code = 0;
  std::string value;
  friend bool operator==(const R12Pair&, const R12Pair&) = default;
};

// Shortest decimal that reads back as the same double, never in exponent form, no fraction part
// when whole; "NaN", "inf", "-inf" for the non-finite values.
std::string format_real(double value);

// One record of the decoded drawing: its DXF type name and its pairs in order.
struct EntityRecord {
  std::string type;
  std::vector<R12Pair> pairs;
  // Reals of the record that were NaN or infinite, each taken as 0: no such value reaches a document.
  std::uint32_t non_finite_reals = 0;

  void push_text(std::int32_t code, std::string value) { pairs.push_back({code, std::move(value)}); }
  void push_real(std::int32_t code, double value) { pairs.push_back({code, format_real(value)}); }
  // A stored real: 0 in place of NaN or an infinity, counted.
  void push_stored_real(std::int32_t code, double value) {
    if (!std::isfinite(value)) {
      value = 0.0;
      ++non_finite_reals;
    }
    push_real(code, value);
  }
  void push_int(std::int32_t code, std::int64_t value) { pairs.push_back({code, std::to_string(value)}); }
  // The first value with this code, or none.
  const std::string* find(std::int32_t code) const;
};

inline constexpr std::size_t kTableCount = 10;
enum class TableId : std::uint8_t { Block, Layer, Style, Ltype, View, Ucs, Vport, Appid, Dimstyle, Vx };
// Descriptor order; BLOCK table records are of type BLOCK_RECORD.
inline constexpr std::array<std::string_view, kTableCount> kTableNames = {
    "BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "VX"};

// The lists by which records and entities refer to table records: list index = stored index.
struct R12TableNames {
  std::vector<std::string> layers;
  std::vector<std::string> linetypes;
  std::vector<std::string> text_styles;
  std::vector<std::string> blocks;
  std::vector<std::string> dim_styles;
  std::vector<std::string> applications;
};

// The error of every release-12 failure.
[[nodiscard]] inline DxfError format_error(std::string text) { return DxfError::invalid_format(std::move(text)); }

// 16-bit CRC, reflected polynomial 0xA001, seeded with 0xC0C1, no final XOR.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

// The drawing's text encoding: absent means UTF-8.
using TextEncoding = std::optional<io::dxf::LegacyEncoding>;
// The encoding a $DWGCODEPAGE name selects.
TextEncoding encoding_for_code_page(std::string_view code_page_name);
// Bytes to UTF-8 text with the drawing's encoding (without one, a byte that is not UTF-8 is read
// as windows-1252).
std::string decode_bytes(const TextEncoding& encoding, std::string_view bytes);
// The bytes of a fixed-width field up to its first NUL.
std::string_view up_to_nul(std::span<const std::uint8_t> field);

// A little-endian reader over untrusted bytes. A read past the end returns zero, does not move
// and sets the sticky failure flag; callers check it once per record.
class ByteCursor {
 public:
  ByteCursor() = default;
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {
    if (pos_ > bytes_.size()) fail();
  }

  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] std::size_t pos() const { return pos_; }
  [[nodiscard]] std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }

  std::span<const std::uint8_t> bytes(std::size_t n) {
    if (failed_ || n > bytes_.size() - pos_) {
      fail();
      return {};
    }
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void skip(std::size_t n) { (void)bytes(n); }
  std::uint8_t u8() {
    const auto s = bytes(1);
    return s.empty() ? 0 : s[0];
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(le(2)); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(le(4)); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  double f64();
  // n bytes as one big-endian number (n at most 8).
  std::uint64_t be(std::size_t n);

 private:
  std::uint64_t le(std::size_t n);
  void fail() { failed_ = true; }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// The name at a stored index, or "Invalid R12 table index {}".
[[nodiscard]] Result<std::string> resolve_table_index(const std::vector<std::string>& names, std::int32_t index);

}  // namespace drevanto::io::dwg::r12
