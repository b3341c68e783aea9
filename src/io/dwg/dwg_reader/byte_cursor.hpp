#pragma once
// Little-endian reads over untrusted file bytes, with one overflow-safe range check.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "error/error.hpp"

namespace drevanto::io::dwg {

// True when [offset, offset + length) lies inside a buffer of `size` bytes, without ever
// computing a sum that could wrap.
constexpr bool range_fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

inline std::uint16_t load_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t load_le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t load_le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(load_le32(p)) | (static_cast<std::uint64_t>(load_le32(p + 4)) << 32);
}

// The Io error of a read that ran out of file: "failed to fill whole buffer".
DxfError truncated_error();

// A cursor over a byte slice. Reads that do not fit return false and leave the position
// unchanged; callers turn that into the truncation error.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::uint64_t pos = 0) : bytes_(bytes), pos_(pos) {}

  std::uint64_t position() const { return pos_; }
  void set_position(std::uint64_t pos) { pos_ = pos; }
  std::uint64_t size() const { return bytes_.size(); }
  std::uint64_t remaining() const { return pos_ >= bytes_.size() ? 0 : bytes_.size() - pos_; }
  bool has(std::uint64_t n) const { return range_fits(pos_, n, bytes_.size()); }

  // A view of the next n bytes, advancing; empty and unmoved when they are not all there.
  std::span<const std::uint8_t> take(std::uint64_t n) {
    if (!has(n)) return {};
    auto s = bytes_.subspan(static_cast<std::size_t>(pos_), static_cast<std::size_t>(n));
    pos_ += n;
    return s;
  }
  bool skip(std::uint64_t n) {
    if (!has(n)) return false;
    pos_ += n;
    return true;
  }
  bool u8(std::uint8_t& v) { return get(v, 1, [](const std::uint8_t* p) { return p[0]; }); }
  bool u16(std::uint16_t& v) { return get(v, 2, load_le16); }
  bool u32(std::uint32_t& v) { return get(v, 4, load_le32); }
  bool i32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool u64(std::uint64_t& v) { return get(v, 8, load_le64); }
  bool i64(std::int64_t& v) {
    std::uint64_t u = 0;
    if (!u64(u)) return false;
    v = static_cast<std::int64_t>(u);
    return true;
  }

 private:
  template <typename T, typename F>
  bool get(T& v, std::uint64_t n, F load) {
    if (!has(n)) return false;
    v = static_cast<T>(load(bytes_.data() + pos_));
    pos_ += n;
    return true;
  }
  std::span<const std::uint8_t> bytes_;
  std::uint64_t pos_;
};

// UTF-16 little-endian units to UTF-8; an odd last byte is ignored and unpaired
// surrogates become U+FFFD.
std::string utf16le_to_utf8(std::span<const std::uint8_t> bytes);

// Removes trailing NUL characters.
void trim_trailing_nuls(std::string& s);

void append_decimal(std::string& out, std::int64_t v);
void append_decimal(std::string& out, std::uint64_t v);
// "0x" and `digits` upper-case hexadecimal digits (zero-padded); digits 0 means no padding.
void append_hex(std::string& out, std::uint64_t v, int digits);

}  // namespace drevanto::io::dwg
