#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace drevanto {

// Release of a drawing as DXF names it; ordered by number, so ">= AC1018" means 2004 or later.
enum class DxfVersion : std::uint8_t {
  Unknown = 0,
  AC1009 = 1,
  AC1012 = 2,
  AC1014 = 3,
  AC1015 = 4,
  AC1018 = 5,
  AC1021 = 6,
  AC1024 = 7,
  AC1027 = 8,
  AC1032 = 9,
};

// Six bytes, "AC10" or "AD10" followed by a known release; anything else gives none.
std::optional<DxfVersion> parse_dxf_version(std::string_view text);
std::string_view as_str(DxfVersion v);

// The number the CAD program gives the format records are filed in (19 for AC1012 up to 33 for
// AC1032, two per release), as a proxy's drawing format states it; 0 for none.
constexpr std::int32_t drawing_format_number(DxfVersion v) {
  return v < DxfVersion::AC1012 ? 0 : 19 + 2 * (static_cast<std::int32_t>(v) - static_cast<std::int32_t>(DxfVersion::AC1012));
}

}  // namespace drevanto
