/*
 * Maps six-byte release codes to DxfVersion and back through two fixed lists that must stay in
 * step when a release is added. The pair is not a strict round trip: "AD1015" parses to AC1015 and
 * prints as "AC1015", while "UNKNOWN" does not parse.
 */
#include "types/dxf_version.hpp"

namespace drevanto {

std::optional<DxfVersion> parse_dxf_version(std::string_view text) {
  // With the length fixed here, both substr calls stay in range and the tail is exactly two
  // characters.
  if (text.size() != 6) return std::nullopt;
  const std::string_view head = text.substr(0, 4);
  if (head != "AC10" && head != "AD10") return std::nullopt;
  const std::string_view tail = text.substr(4);
  if (tail == "09") return DxfVersion::AC1009;
  if (tail == "12") return DxfVersion::AC1012;
  if (tail == "14") return DxfVersion::AC1014;
  if (tail == "15") return DxfVersion::AC1015;
  if (tail == "18") return DxfVersion::AC1018;
  if (tail == "21") return DxfVersion::AC1021;
  if (tail == "24") return DxfVersion::AC1024;
  if (tail == "27") return DxfVersion::AC1027;
  if (tail == "32") return DxfVersion::AC1032;
  return std::nullopt;
}

std::string_view as_str(DxfVersion v) {
  switch (v) {
    case DxfVersion::Unknown: return "UNKNOWN";
    case DxfVersion::AC1009: return "AC1009";
    case DxfVersion::AC1012: return "AC1012";
    case DxfVersion::AC1014: return "AC1014";
    case DxfVersion::AC1015: return "AC1015";
    case DxfVersion::AC1018: return "AC1018";
    case DxfVersion::AC1021: return "AC1021";
    case DxfVersion::AC1024: return "AC1024";
    case DxfVersion::AC1027: return "AC1027";
    case DxfVersion::AC1032: return "AC1032";
  }
  // Reached only by a value cast from outside the enumerators.
  return "UNKNOWN";
}

}  // namespace drevanto
