/*
 * Turns a group code and its value text into a typed pair. The code is looked up in a range table
 * for its value type, that type picks the text parser, and the number found is stored beside the
 * untouched text. Text that does not parse is no error here: the pair keeps its text with nothing
 * parsed, and callers find out through the optional accessors. The parsing helpers keep no state,
 * and the point helpers at the end sort coordinate codes by axis and slot.
 */
#include "io/dxf/reader/code_pair.hpp"

#include <charconv>
#include <limits>
#include <utility>

namespace drevanto::io::dxf::reader {

GroupCodeValueType value_type_of_code(std::int32_t code) {
  using T = GroupCodeValueType;
  const auto c = static_cast<std::uint32_t>(code);
  struct Range {
    std::uint32_t lo, hi;
    T type;
  };
  static constexpr Range kRanges[] = {
      {0, 9, T::String},         {10, 59, T::Double},       {60, 79, T::Int16},        {90, 99, T::Int32},
      {100, 109, T::String},     {110, 149, T::Double},     {160, 169, T::Int64},      {170, 179, T::Int16},
      {210, 239, T::Double},     {270, 279, T::Int16},      {280, 289, T::Byte},       {290, 299, T::Bool},
      {300, 309, T::String},     {310, 319, T::BinaryChunk}, {320, 369, T::Handle},    {370, 389, T::Int16},
      {390, 399, T::Handle},     {400, 409, T::Int16},      {410, 419, T::String},     {420, 429, T::Int32},
      {430, 439, T::String},     {440, 459, T::Int32},      {460, 469, T::Double},     {470, 479, T::String},
      {480, 481, T::Handle},     {999, 999, T::String},     {1000, 1003, T::String},   {1004, 1004, T::BinaryChunk},
      {1005, 1005, T::Handle},   {1006, 1009, T::String},   {1010, 1059, T::Double},   {1060, 1070, T::Int16},
      {1071, 1071, T::Int32},
  };
  // The ranges do not overlap, so their order does not change the answer. A code in a gap, such as
  // 150, matches none and gives Unknown.
  for (const Range& r : kRanges)
    if (c >= r.lo && c <= r.hi) return r.type;
  return T::Unknown;
}

namespace {

// The codes the enumeration names, as closed ranges.
constexpr std::pair<std::int32_t, std::int32_t> kNamedCodes[] = {
    {-6, 3},     {7, 18},     {20, 28},    {30, 58},    {60, 62},    {66, 79},    {90, 101},
    {110, 112},  {120, 122},  {130, 132},  {140, 149},  {160, 179},  {210, 210},  {220, 220},
    {230, 230},  {270, 370},  {380, 380},  {390, 390},  {400, 410},  {420, 420},  {430, 430},
    {440, 440},  {450, 481},  {999, 1005}, {1010, 1013}, {1020, 1023}, {1030, 1031}, {1033, 1033},
    {1040, 1042}, {1070, 1071},
};

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Length of a white-space character starting at `s[i]`, 0 when none.
std::size_t space_at(std::string_view s, std::size_t i) {
  // Plain char may be signed, and a byte such as 0xC2 would then be negative and pass the ASCII
  // test below.
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return is_unicode_space(b) ? 1 : 0;
  // In UTF-8, U+0085 and U+00A0 are 0xC2 followed by a byte equal to the code point, so the second
  // byte alone decides.
  if (b == 0xC2 && i + 1 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
  }
  if ((b == 0xE1 || b == 0xE2 || b == 0xE3) && i + 2 < s.size()) {
    // Rebuilds the code point from 4, 6 and 6 payload bits: E2 80 83 gives 0x2000 | 0 | 3, that is
    // U+2003, a space three bytes long.
    const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                       char32_t(static_cast<unsigned char>(s[i + 2]) & 0x3F);
    return is_unicode_space(c) ? 3 : 0;
  }
  return 0;
}

// Length of a white-space character ending at `s[end - 1]`, 0 when none.
std::size_t space_before(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    const std::size_t at = end - len;
    const auto b = static_cast<unsigned char>(s[at]);
    if (len > 1 && (b & 0xC0) == 0x80) continue;
    return space_at(s, at) == len ? len : 0;
  }
  return 0;
}

}  // namespace

DxfCode dxf_code_from_i32(std::int32_t code) {
  // kInvalid is -9999, outside these bounds, so it cannot be mistaken for the member of a named
  // code.
  if (code < -6 || code > 1071) return DxfCode::kInvalid;
  // A pair with code 1032 gets the member 1031 while its own code stays 1032, so the two fields
  // are not interchangeable.
  if (code == 1032) return DxfCode{1031};
  for (const auto& [lo, hi] : kNamedCodes)
    if (code >= lo && code <= hi) return DxfCode{code};
  return DxfCode::kInvalid;
}

std::string_view trim_unicode(std::string_view t) {
  std::size_t b = 0;
  while (b < t.size()) {
    const std::size_t n = space_at(t, b);
    if (n == 0) break;
    b += n;
  }
  std::size_t e = t.size();
  // Stopping at b makes text of nothing but white space come out as an empty view.
  while (e > b) {
    const std::size_t n = space_before(t, e);
    if (n == 0) break;
    e -= n;
  }
  // The result points into the caller's text and is valid only as long as that text is.
  return t.substr(b, e - b);
}

std::optional<std::int64_t> parse_decimal_i64(std::string_view t) {
  // from_chars takes a minus sign but no plus, so one plus is removed first: "+7" gives 7, while
  // "++7" is refused.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  // The whole text must be used up, so "12a" gives nothing, and so does a number too large for 64
  // bits.
  if (ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
  // from_chars accepts "-" followed by digits only, which is what we want.
  return v;
}

std::optional<std::uint64_t> parse_hex_u64(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char ch : t) {
    unsigned d;
    if (ch >= '0' && ch <= '9') d = unsigned(ch - '0');
    else if (ch >= 'a' && ch <= 'f') d = unsigned(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F') d = unsigned(ch - 'A' + 10);
    else return std::nullopt;
    // The top four bits must be clear before the shift. Sixteen F digits just fit; one more digit
    // would push bits out and is refused. Leading zeros cost nothing, so the text length itself is
    // not limited.
    if (v > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
    v = (v << 4) | d;
  }
  return v;
}

std::optional<double> parse_real(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // The sign has been taken off by hand, so a second one, as in "+-2", is refused here before
  // from_chars could accept the minus.
  if (t.empty() || t.front() == '+' || t.front() == '-') return std::nullopt;
  double v = 0.0;
  // The general format takes fixed and exponent notation, and also "inf" and "nan", so a caller
  // that needs a finite number has to test for it.
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // Out-of-range magnitudes read as the infinity or zero they round to.
  if (ec != std::errc{} && ec != std::errc::result_out_of_range) return std::nullopt;
  if (p != t.data() + t.size()) return std::nullopt;
  return negative ? -v : v;
}

// Strings, handles, binary chunks and unknown codes take the default branch and keep Parsed::None;
// a handle is parsed from the text on demand by as_handle.
DxfCodePair DxfCodePair::make(std::int32_t code, std::string value) {
  DxfCodePair p;
  p.code = code;
  p.code_member = dxf_code_from_i32(code);
  switch (value_type_of_code(code)) {
    case GroupCodeValueType::Byte:
    case GroupCodeValueType::Int16:
    case GroupCodeValueType::Int32:
    case GroupCodeValueType::Int64:
      if (const auto v = parse_decimal_i64(trim_unicode(value))) {
        p.parsed = Parsed::Integer;
        p.integer = *v;
      }
      break;
    case GroupCodeValueType::Bool:
      // A boolean is read as a 32-bit integer, and every value but zero is true: "2" gives true,
      // while "4294967296" is out of range and leaves the pair unparsed.
      if (const auto v = parse_decimal_i64(trim_unicode(value));
          v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max()) {
        p.parsed = Parsed::Bool;
        p.boolean = *v != 0;
      }
      break;
    case GroupCodeValueType::Double:
      if (const auto v = parse_real(trim_unicode(value))) {
        p.parsed = Parsed::Double;
        p.real = *v;
      }
      break;
    default:
      break;
  }
  // The move comes last because the trimmed views used above point into this string.
  p.value = std::move(value);
  return p;
}

// The code's value type is not consulted, so the pair counts as an integer whatever the code would
// give in make.
DxfCodePair DxfCodePair::with_integer(std::int32_t code, std::string text, std::int64_t v) {
  DxfCodePair p;
  p.code = code;
  p.code_member = dxf_code_from_i32(code);
  p.value = std::move(text);
  p.parsed = Parsed::Integer;
  p.integer = v;
  return p;
}

DxfCodePair DxfCodePair::with_double(std::int32_t code, std::string text, double v) {
  DxfCodePair p;
  p.code = code;
  p.code_member = dxf_code_from_i32(code);
  p.value = std::move(text);
  p.parsed = Parsed::Double;
  p.real = v;
  return p;
}

DxfCodePair DxfCodePair::with_bool(std::int32_t code, bool v) {
  DxfCodePair p;
  p.code = code;
  p.code_member = dxf_code_from_i32(code);
  // The text is filled in to match the flag, so comparisons on the text also work for a pair built
  // this way.
  p.value = v ? "1" : "0";
  p.parsed = Parsed::Bool;
  p.boolean = v;
  return p;
}

std::optional<std::int16_t> DxfCodePair::as_int16() const {
  if (parsed == Parsed::Bool) return boolean ? 1 : 0;
  // A value out of range gives nothing and is not cut down: 40000 is refused here but accepted by
  // as_int32. A real number is not converted.
  if (parsed == Parsed::Integer && integer >= std::numeric_limits<std::int16_t>::min() &&
      integer <= std::numeric_limits<std::int16_t>::max())
    return static_cast<std::int16_t>(integer);
  return std::nullopt;
}

std::optional<std::int32_t> DxfCodePair::as_int32() const {
  if (parsed == Parsed::Bool) return boolean ? 1 : 0;
  if (parsed == Parsed::Integer && integer >= std::numeric_limits<std::int32_t>::min() &&
      integer <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(integer);
  return std::nullopt;
}

// Works from the text and ignores the parsed field, so the text handed to with_integer or
// with_double matters if the pair is later read as a handle.
std::optional<std::uint64_t> DxfCodePair::as_handle() const { return parse_hex_u64(trim_unicode(value)); }

std::optional<PointAxis> point_axis_of_code(std::int32_t c) {
  if ((c >= 10 && c <= 18) || (c >= 110 && c <= 112) || (c >= 210 && c <= 213) || (c >= 1010 && c <= 1013))
    return PointAxis::X;
  if ((c >= 20 && c <= 28) || (c >= 120 && c <= 122) || (c >= 220 && c <= 223) || (c >= 1020 && c <= 1023))
    return PointAxis::Y;
  if ((c >= 30 && c <= 38) || (c >= 130 && c <= 132) || (c >= 230 && c <= 233) || (c >= 1030 && c <= 1033))
    return PointAxis::Z;
  return std::nullopt;
}

// Accepts exactly the codes that point_axis_of_code accepts, so a code has both an axis and a slot
// or neither. Codes 11, 21 and 31 share slot 1, 121 gives 11, 212 gives 23 and 1033 gives 103; the
// offsets keep the four families apart.
std::optional<std::uint8_t> point_index_of_code(std::int32_t c) {
  if (c >= 10 && c <= 38 && c % 10 <= 8) return static_cast<std::uint8_t>(c % 10);
  if (c >= 110 && c <= 132 && c % 10 <= 2) return static_cast<std::uint8_t>(10 + c % 10);
  if (c >= 210 && c <= 233 && c % 10 <= 3) return static_cast<std::uint8_t>(21 + c % 10);
  if (c >= 1010 && c <= 1033 && c % 10 <= 3) return static_cast<std::uint8_t>(100 + c % 10);
  return std::nullopt;
}

}  // namespace drevanto::io::dxf::reader
