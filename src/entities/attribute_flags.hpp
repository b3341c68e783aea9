#pragma once
#include <cstdint>
#include <string_view>

namespace drevanto::entities {

struct AttributeFlags {
  bool hidden = false;    // 1
  bool constant = false;  // 2
  bool verify = false;    // 4
  bool preset = false;    // 8
  bool flag_16 = false;   // 16
  bool flag_128 = false;  // 128

  // The DXF group-70 value.
  constexpr std::uint8_t bits() const {
    return static_cast<std::uint8_t>((hidden ? 1 : 0) | (constant ? 2 : 0) | (verify ? 4 : 0) | (preset ? 8 : 0) |
                                     (flag_16 ? 16 : 0) | (flag_128 ? 128 : 0));
  }

  friend constexpr bool operator==(const AttributeFlags&, const AttributeFlags&) = default;
};

// Decodes the DWG attribute flag byte (and DXF group 70); other bits are ignored.
constexpr AttributeFlags attribute_flags_from_bits(std::uint8_t flags) {
  AttributeFlags f;
  f.hidden = (flags & 1) != 0;
  f.constant = (flags & 2) != 0;
  f.verify = (flags & 4) != 0;
  f.preset = (flags & 8) != 0;
  f.flag_16 = (flags & 16) != 0;
  f.flag_128 = flags > 127;
  return f;
}

// Width of a displayed attribute text: 1.0 per wide (East Asian) character, 0.6 otherwise,
// times height and width factor. Malformed UTF-8 counts one narrow character per bad byte.
double estimated_text_width(std::string_view text, double height, double width_factor);

// Multi-line attribute types kept: 2 and 4; any other value gives 0.
constexpr std::uint8_t normalize_attribute_type(std::int32_t value) {
  return (value == 2 || value == 4) ? static_cast<std::uint8_t>(value) : 0;
}

}  // namespace drevanto::entities
