#pragma once
#include <cstdint>

namespace drevanto::io::dxf::writer {

// Text forms of DXF values. Each writes into `out` (room for kNumberScratch bytes) and returns
// the end of what it wrote; nothing is terminated.
inline constexpr int kNumberScratch = 64;

// Group code right-aligned in three columns; four or more characters are written in full.
char* format_code(char* out, std::int32_t code);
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
