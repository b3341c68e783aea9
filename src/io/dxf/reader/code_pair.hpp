#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tables/table_key.hpp"
#include "types/numbers.hpp"

namespace drevanto::io::dxf::reader {

// The value type of a DXF group code; decides how a value is pre-parsed and laid out in binary DXF.
enum class GroupCodeValueType : std::uint8_t {
  Unknown,
  String,
  Bool,
  Byte,
  Int16,
  Int32,
  Int64,
  Double,
  Unused,  // no code maps to it
  BinaryChunk,
  Handle,
};

// Negative codes compare as large unsigned values and so fall through to Unknown.
GroupCodeValueType value_type_of_code(std::int32_t code);

// A DXF group code as an enumeration member: its own value for the codes the format names, else
// kInvalid.
enum class DxfCode : std::int32_t { kInvalid = -9999 };
DxfCode dxf_code_from_i32(std::int32_t code);

// One group code with its value. The value text is what the stream delivered (line end removed,
// escapes decoded), never trimmed; the parsed value follows the code's value type.
struct DxfCodePair {
  enum class Parsed : std::uint8_t { None, Integer, Double, Bool };

  std::string value;
  Parsed parsed = Parsed::None;
  std::int64_t integer = 0;  // Integer
  double real = 0.0;         // Double
  bool boolean = false;      // Bool
  DxfCode code_member = DxfCode::kInvalid;
  std::int32_t code = 0;

  static DxfCodePair make(std::int32_t code, std::string value);
  // A pair whose parsed value is given, not taken from the text (binary DXF).
  static DxfCodePair with_integer(std::int32_t code, std::string text, std::int64_t v);
  static DxfCodePair with_double(std::int32_t code, std::string text, double v);
  static DxfCodePair with_bool(std::int32_t code, bool v);

  bool is_real() const { return parsed == Parsed::Double; }
  bool is_integer() const { return parsed == Parsed::Integer; }
  bool is_bool() const { return parsed == Parsed::Bool; }
  // An integer that fits 16 bits, or a boolean as 0/1.
  std::optional<std::int16_t> as_int16() const;
  std::optional<std::int32_t> as_int32() const;
  // The trimmed text as unsigned hexadecimal: optional "+", no prefix, at most 64 bits.
  std::optional<std::uint64_t> as_handle() const;
  bool is(std::int32_t c, std::string_view v) const { return code == c && value == v; }
};

// Text helpers shared by every reader; "trimmed" means Unicode white space at both ends.
std::string_view trim_unicode(std::string_view text);
std::optional<std::int64_t> parse_decimal_i64(std::string_view trimmed);
std::optional<std::uint64_t> parse_hex_u64(std::string_view trimmed);
std::optional<double> parse_real(std::string_view trimmed);

enum class PointAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };
std::optional<PointAxis> point_axis_of_code(std::int32_t code);
// The point slot of a coordinate code, the same for its X, Y and Z codes.
std::optional<std::uint8_t> point_index_of_code(std::int32_t code);

using drevanto::hex_digit_value;
using tables::ascii_iequals;

}  // namespace drevanto::io::dxf::reader
