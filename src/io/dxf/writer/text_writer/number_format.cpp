#include "io/dxf/writer/text_writer/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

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

}  // namespace

char* format_long_code(char* out, std::int32_t code) {
  char tmp[16];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, code);
  return right_align(out, tmp, static_cast<std::size_t>(r.ptr - tmp), 3);
}

char* format_int_aligned(char* out, std::int64_t value) {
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
