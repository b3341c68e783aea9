#pragma once
// Writer of SAB, the binary form of ACIS model data. SAT-born documents hold plain numbers and
// words; the writer decides per record which become reals, positions, directions, booleans and
// enumeration values, so that an ACIS reader accepts the result.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "entities/acis/types.hpp"

namespace drevanto::entities::acis {

struct SabWriteError {
  // The record whose type name has a part longer than a one-byte length can hold.
  std::size_t record = 0;
  std::string entity_type;
};

class SabWriter {
 public:
  [[nodiscard]] static std::expected<std::vector<std::uint8_t>, SabWriteError> write(const SatDocument& doc);
};

}  // namespace drevanto::entities::acis
