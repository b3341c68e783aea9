#pragma once
// Reader of SAT, the text form of ACIS model data. Tolerant past the header: damaged or foreign
// records are skipped one by one and records split over lines are joined again.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entities/acis/types.hpp"

namespace drevanto::entities::acis {

struct SatParseError {
  // 0 empty input, 1 first header line, 2 second header line missing, 3 third header line
  // missing, 4 a record index that no record number can hold.
  std::uint8_t kind = 0;
  std::string message;
  friend bool operator==(const SatParseError&, const SatParseError&) = default;
};

class SatParser {
 public:
  [[nodiscard]] static std::expected<SatDocument, SatParseError> parse(std::string_view text);
};

// Inserts the placeholders that ACIS 7 records carry and version 6 and older ones leave out.
void normalise_legacy_record(std::string_view entity_type, std::vector<SatToken>& tokens);

// The decimal real form of SAT text: sign, digits with an optional point and exponent, or
// inf/infinity/nan in any case. The nearest double.
std::optional<double> parse_sat_real(std::string_view word);

}  // namespace drevanto::entities::acis
