#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "error/error.hpp"
#include "types/dxf_version.hpp"

namespace drevanto::io::dwg {

// The DWG format family: releases that share one container layout and one bit-level encoding.
// Ordered, so "family >= AC15" means release 2000 or later.
enum class DwgVersion : std::uint8_t {
  AC9 = 0,   // AC1009
  AC12 = 1,  // AC1012, AC1014
  AC15 = 2,  // AC1015
  AC18 = 3,  // AC1018
  AC21 = 4,  // AC1021
  AC24 = 5,  // AC1024, AC1027, AC1032
};

// The byte that stands for "no family" where one is stored (an unrecognised signature).
inline constexpr std::uint8_t kNoDwgVersionByte = 255;

// Six bytes, "AC10" or "AD10" followed by the two digits of a known release; anything else gives none.
std::optional<DwgVersion> from_version_string(std::string_view text);

// The family of a release; release 0 fails with UnsupportedVersion "Unknown".
[[nodiscard]] Result<DwgVersion> from_dxf_version(DxfVersion version);

// The family of a release, or `fallback` for release 0 (the record readers use AC15).
DwgVersion family_or(DxfVersion version, DwgVersion fallback);

// "AC9" ... "AC24".
std::string_view as_str(DwgVersion v);

constexpr std::uint8_t to_byte(std::optional<DwgVersion> v) {
  return v ? static_cast<std::uint8_t>(*v) : kNoDwgVersionByte;
}

}  // namespace drevanto::io::dwg
