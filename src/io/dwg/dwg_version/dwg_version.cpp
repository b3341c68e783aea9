/*
 * Maps file signatures and releases to the format family that decides how a record is laid out,
 * and families to their names. Several releases can share a family, so a family cannot be turned
 * back into one release. from_dxf_version is the base lookup, and family_or replaces its error
 * with the caller's fallback.
 */
#include "io/dwg/dwg_version/dwg_version.hpp"

namespace drevanto::io::dwg {

std::optional<DwgVersion> from_version_string(std::string_view text) {
  // Checking the length first keeps both substr calls in range and leaves exactly two characters
  // for the tail.
  if (text.size() != 6) return std::nullopt;
  const std::string_view head = text.substr(0, 4);
  if (head != "AC10" && head != "AD10") return std::nullopt;
  const std::string_view tail = text.substr(4);
  if (tail == "09") return DwgVersion::AC9;
  if (tail == "12" || tail == "14") return DwgVersion::AC12;
  if (tail == "15") return DwgVersion::AC15;
  if (tail == "18") return DwgVersion::AC18;
  if (tail == "21") return DwgVersion::AC21;
  if (tail == "24" || tail == "27" || tail == "32") return DwgVersion::AC24;
  return std::nullopt;
}

Result<DwgVersion> from_dxf_version(DxfVersion version) {
  switch (version) {
    case DxfVersion::AC1009: return DwgVersion::AC9;
    case DxfVersion::AC1012:
    case DxfVersion::AC1014: return DwgVersion::AC12;
    case DxfVersion::AC1015: return DwgVersion::AC15;
    case DxfVersion::AC1018: return DwgVersion::AC18;
    case DxfVersion::AC1021: return DwgVersion::AC21;
    case DxfVersion::AC1024:
    case DxfVersion::AC1027:
    case DxfVersion::AC1032: return DwgVersion::AC24;
    case DxfVersion::Unknown: break;
  }
  // Reached for Unknown, and for a value outside the enumerators.
  return Unexpected(DxfError::unsupported_version("Unknown"));
}

DwgVersion family_or(DxfVersion version, DwgVersion fallback) {
  const auto family = from_dxf_version(version);
  return family ? *family : fallback;
}

std::string_view as_str(DwgVersion v) {
  switch (v) {
    case DwgVersion::AC9: return "AC9";
    case DwgVersion::AC12: return "AC12";
    case DwgVersion::AC15: return "AC15";
    case DwgVersion::AC18: return "AC18";
    case DwgVersion::AC21: return "AC21";
    case DwgVersion::AC24: return "AC24";
  }
  // Only a value cast from outside the enumerators, such as kNoDwgVersionByte, gets here.
  return "";
}

}  // namespace drevanto::io::dwg
