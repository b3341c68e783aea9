#include "io/dxf/writer/text_writer/number_format.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace drevanto::io::dxf::writer {
namespace {

char* right_align(char* out, const char* digits, std::size_t len, std::size_t width) {
  if (len < width) {
    std::memset(out, ' ', width - len);
    out += width - len;
  }
  std::memcpy(out, digits, len);
  return out + len;
}

// --- shortest decimal of a fraction --------------------------------------------------------------
//
// A double v = c * 2^q is written with the fewest digits that read back as v, the closest of those
// when two qualify, ties to an even last digit. The digits come from the interval of reals that
// round to v, scaled by 10^j so that it holds one or two integers: the "round to odd" scaling
// makes the bound comparisons exact (the method of Giulietti's Schubfach). Only fractions from
// 1e-15 up to 1e15 come here, so 10^j is exact in 128 bits and the scaling is exact too.

using u128 = unsigned __int128;

// 10^j shifted left until its top bit is bit 127, for j up to 38.
struct ScaledPower {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  int log2 = 0;  // floor(log2(10^j))
};
constexpr int kMaxPower = 38;
constexpr auto kPowers = [] {
  std::array<ScaledPower, kMaxPower + 1> t{};
  u128 p = 1;
  for (int j = 0; j <= kMaxPower; ++j) {
    int log2 = 0;
    while ((p >> log2) > 1) ++log2;
    const u128 g = p << (127 - log2);
    t[static_cast<std::size_t>(j)] = {static_cast<std::uint64_t>(g >> 64), static_cast<std::uint64_t>(g), log2};
    p *= 10;
  }
  return t;
}();

// floor(log10(2^q)) and floor(log10(3/4 * 2^q)) for the exponents of this range.
constexpr int floor_log10_pow2(int q) { return (q * 1262611) >> 22; }
constexpr int floor_log10_three_quarters_pow2(int q) { return (q * 1262611 - 524031) >> 22; }

// floor(g * cp / 2^128) with its lowest bit set when the division is inexact.
std::uint64_t round_to_odd(const ScaledPower& g, std::uint64_t cp) {
  const u128 x = static_cast<u128>(g.lo) * cp;
  const u128 y = static_cast<u128>(g.hi) * cp;
  const std::uint64_t x0 = static_cast<std::uint64_t>(x);
  const std::uint64_t x1 = static_cast<std::uint64_t>(x >> 64);
  const std::uint64_t y0 = static_cast<std::uint64_t>(y);
  const std::uint64_t y1 = static_cast<std::uint64_t>(y >> 64);
  const std::uint64_t middle = y0 + x1;
  const std::uint64_t top = y1 + (middle < x1 ? 1 : 0);
  return top | ((middle | x0) != 0 ? 1 : 0);
}

struct Decimal {
  std::uint64_t digits = 0;
  int exponent = 0;  // value = digits * 10^exponent
};

// Only for finite, normal, non-integral v with 2^-120 < |v| < 2^53.
std::optional<Decimal> shortest_decimal(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return std::nullopt;
  const std::uint64_t c = fraction | (std::uint64_t{1} << 52);
  const int q = biased - 1075;
  if (q >= 0 || q < -120) return std::nullopt;
  const bool even = (c & 1) == 0;
  const bool lower_closer = fraction == 0 && biased > 1;
  const std::uint64_t cbl = 4 * c - 2 + (lower_closer ? 1 : 0);
  const std::uint64_t cb = 4 * c;
  const std::uint64_t cbr = 4 * c + 2;
  const int k = lower_closer ? floor_log10_three_quarters_pow2(q) : floor_log10_pow2(q);
  const int j = -k;
  if (j < 0 || j > kMaxPower) return std::nullopt;
  const ScaledPower& g = kPowers[static_cast<std::size_t>(j)];
  const int h = q + g.log2 + 1;  // 1 to 4
  const std::uint64_t vbl = round_to_odd(g, cbl << h);
  const std::uint64_t vb = round_to_odd(g, cb << h);
  const std::uint64_t vbr = round_to_odd(g, cbr << h);
  const std::uint64_t lower = vbl + (even ? 0 : 1);
  const std::uint64_t upper = vbr - (even ? 0 : 1);

  // One digit fewer first: at most one multiple of 10^(k+1) lies in the interval.
  const std::uint64_t s = vb / 4;
  if (s >= 10) {
    const std::uint64_t sp = s / 10;
    const bool up_inside = lower <= 40 * sp;
    const bool wp_inside = 40 * sp + 40 <= upper;
    if (up_inside != wp_inside) return Decimal{sp + (wp_inside ? 1 : 0), k + 1};
  }
  const bool u_inside = lower <= 4 * s;
  const bool w_inside = 4 * s + 4 <= upper;
  if (u_inside != w_inside) return Decimal{s + (w_inside ? 1 : 0), k};
  const std::uint64_t mid = 4 * s + 2;
  const bool round_up = vb > mid || (vb == mid && (s & 1) != 0);
  return Decimal{s + (round_up ? 1 : 0), k};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight digits, leading zeros kept, in 32-bit steps.
void put_eight_digits(char* p, std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  std::memcpy(p, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(p + 4, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(p + 6, kDigitPairs + 2 * (low % 100), 2);
}

// The digits of x ending at `end`, without leading zeros; returns their start.
char* put_digits(char* end, std::uint64_t x) {
  char* p = end;
  while (x >= 100000000) {
    p -= 8;
    put_eight_digits(p, static_cast<std::uint32_t>(x % 100000000));
    x /= 100000000;
  }
  auto v = static_cast<std::uint32_t>(x);
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// The positional form of a shortest decimal that is no integer: at most 17 digits, at most 14
// zeros after the point, so fixed-size copies into the scratch room place every part.
char* put_fixed(char* out, bool negative, Decimal d) {
  while (d.digits % 10 == 0) {
    d.digits /= 10;
    ++d.exponent;
  }
  // The digits end at 20; the copies below read up to 32 bytes from their first.
  char digits[20 + 32];
  char* const end = digits + 20;
  char* const p = put_digits(end, d.digits);
  const int n = static_cast<int>(end - p);
  const int before_point = n + d.exponent;
  if (negative) *out++ = '-';
  if (before_point > 0) {
    std::memcpy(out, p, 16);
    out[before_point] = '.';
    std::memcpy(out + before_point + 1, p + before_point, 16);
    return out + n + 1;
  }
  out[0] = '0';
  out[1] = '.';
  std::memcpy(out + 2, "0000000000000000", 16);
  out += 2 - before_point;
  std::memcpy(out, p, 32);
  return out + n;
}

}  // namespace

char* format_long_code(char* out, std::int32_t code) {
  char tmp[16];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, code);
  return right_align(out, tmp, static_cast<std::size_t>(r.ptr - tmp), 3);
}

char* format_int_aligned(char* out, std::int64_t value) {
  // Most values fill less than the six columns: digits written backwards into a blank field.
  if (value > -100000 && value < 1000000) {
    std::memcpy(out, "      ", 6);
    char* const end = out + 6;
    char* p = end;
    std::uint32_t v = static_cast<std::uint32_t>(value < 0 ? -value : value);
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (value < 0) *--p = '-';
    return end;
  }
  char tmp[24];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, value);
  return right_align(out, tmp, static_cast<std::size_t>(r.ptr - tmp), 6);
}

char* format_int(char* out, std::int64_t value) {
  return std::to_chars(out, out + kNumberScratch, value).ptr;
}

char* format_handle(char* out, std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char tmp[16];
  int n = 0;
  do {
    tmp[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) *out++ = tmp[--n];
  return out;
}

char* format_double(char* out, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  const double mag = std::fabs(value);
  // Whole numbers are a large share of a drawing's values (0, 1, grid coordinates); below 1e15
  // their shortest form is their digits, so the general conversion is not needed.
  if (mag < 1e15) {
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) {
      if (whole == 0 && std::signbit(value)) *out++ = '-';
      out = std::to_chars(out, out + kNumberScratch, whole).ptr;
      *out++ = '.';
      *out++ = '0';
      return out;
    }
  }
  if (value != 0.0 && (mag < 1e-15 || mag >= 1e15)) {
    // to_chars gives the printf form ("d.<16 digits>e+NN"); DXF wants no "+" and no padded exponent.
    char tmp[40];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific, 16);
    const char* e = static_cast<const char*>(std::memchr(tmp, 'e', static_cast<std::size_t>(r.ptr - tmp)));
    const std::size_t mantissa = static_cast<std::size_t>(e - tmp) + 1;  // through the 'e'
    std::memcpy(out, tmp, mantissa);
    out += mantissa;
    const char* p = e + 1;
    if (*p == '-') *out++ = '-';
    if (*p == '-' || *p == '+') ++p;
    while (p + 1 < r.ptr && *p == '0') ++p;
    const std::size_t exp_len = static_cast<std::size_t>(r.ptr - p);
    std::memcpy(out, p, exp_len);
    return out + exp_len;
  }
  if (const auto d = shortest_decimal(value)) return put_fixed(out, std::signbit(value), *d);
  char* start = out;
  const auto r = std::to_chars(out, out + kNumberScratch, value, std::chars_format::fixed);
  out = r.ptr;
  if (std::memchr(start, '.', static_cast<std::size_t>(out - start)) == nullptr) {
    *out++ = '.';
    *out++ = '0';
  }
  return out;
}

}  // namespace drevanto::io::dxf::writer
