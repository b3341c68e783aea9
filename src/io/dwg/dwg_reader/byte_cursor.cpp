/*
 * Turns UTF-16 bytes and integers into text and supplies the error for a short read; the append
 * functions extend the caller's string, keeping what it holds.
 */
#include "io/dwg/dwg_reader/byte_cursor.hpp"

#include <charconv>
#include <system_error>

#include "types/utf8.hpp"

namespace drevanto::io::dwg {
namespace {

// An error category whose one code reads as the end-of-file message of a short read.
class ShortReadCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "dwg-read"; }
  std::string message(int) const override { return "failed to fill whole buffer"; }
};

// An error_code holds only a pointer to its category, so this one object must outlive the errors
// made from it.
const ShortReadCategory& short_read_category() {
  static const ShortReadCategory c;
  return c;
}

}  // namespace

// The value is 1 because an error_code of 0 tests as no error.
DxfError truncated_error() { return DxfError::io(std::error_code(1, short_read_category())); }

std::string utf16le_to_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = load_le16(bytes.data() + 2 * i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units) {
        const char32_t lo = load_le16(bytes.data() + 2 * (i + 1));
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
          utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          ++i;
          continue;
        }
      }
      // Only the high unit is consumed; the unit after it is still decoded on its own.
      utf8::append(out, utf8::kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      utf8::append(out, utf8::kReplacement);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

void trim_trailing_nuls(std::string& s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();
}

void append_decimal(std::string& out, std::int64_t v) {
  // The longest value, the negative minimum, takes 20 characters, so the conversion cannot run out
  // of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
void append_decimal(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_hex(std::string& out, std::uint64_t v, int digits) {
  char buf[20];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string hex(buf, r.ptr);
  for (auto& c : hex)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  out += "0x";
  // Padding never cuts: with 4 digits, 0x1F becomes 0x001F and 0x12345 stays whole.
  if (static_cast<int>(hex.size()) < digits) out.append(static_cast<std::size_t>(digits) - hex.size(), '0');
  out += hex;
}

}  // namespace drevanto::io::dwg
