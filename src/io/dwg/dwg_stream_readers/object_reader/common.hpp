#pragma once
#include <cstdint>
#include <string_view>

namespace drevanto::io::dwg {

// The type code under which records of a class-based kind are decoded.
struct ClassTypeCode {
  bool found = false;
  std::uint16_t type_code = 0;  // meaningless unless found
  friend bool operator==(const ClassTypeCode&, const ClassTypeCode&) = default;
};

// Maps a class's DXF record name (any case) to its decoding type code; whole names only.
ClassTypeCode dxf_name_to_type_code(std::string_view name);

}  // namespace drevanto::io::dwg
