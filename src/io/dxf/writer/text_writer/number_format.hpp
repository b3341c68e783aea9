#pragma once
#include <cstdint>

namespace drevanto::io::dxf::writer {

// Text forms of DXF values. Each writes into `out` (room for kNumberScratch bytes) and returns
// the end of what it wrote; nothing is terminated.
inline constexpr int kNumberScratch = 64;

// Group code right-aligned in three columns; four or more characters are written in full.
// Written before every value, so the common codes below 1000 come from a table, inline.
char* format_long_code(char* out, std::int32_t code);
namespace code_text {
struct Table {
  char text[1000][4];
};
constexpr Table make_table() {
  Table t{};
  for (int code = 0; code < 1000; ++code) {
    t.text[code][0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
    t.text[code][1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
    t.text[code][2] = static_cast<char>('0' + code % 10);
  }
  return t;
}
inline constexpr Table kTable = make_table();
}  // namespace code_text
inline char* format_code(char* out, std::int32_t code) {
  if (static_cast<std::uint32_t>(code) < 1000) [[likely]] {
    const char* text = code_text::kTable.text[code];
    out[0] = text[0];
    out[1] = text[1];
    out[2] = text[2];
    return out + 3;
  }
  return format_long_code(out, code);
}
// Decimal right-aligned in six columns; longer numbers in full.
char* format_int_aligned(char* out, std::int64_t value);
// Decimal without padding.
char* format_int(char* out, std::int64_t value);
// Upper-case hexadecimal without leading zeros; 0 is "0".
char* format_handle(char* out, std::uint64_t value);
// Shortest round-trip positional form with a trailing ".0" when it has no point; 17 significant
// digits in exponent form below 1e-15 and from 1e15 on; NaN and infinities as "0.0".
char* format_double(char* out, double value);

}  // namespace drevanto::io::dxf::writer
