#pragma once
// Writer of SAT text: the header, one line per record in the layout of the document's version,
// and the end marker. It cannot fail.
#include <string>

#include "entities/acis/types.hpp"

namespace drevanto::entities::acis {

class SatWriter {
 public:
  [[nodiscard]] static std::string write(const SatDocument& doc);
};

// The SAT form of a real: "0", whole numbers as integers, plain decimals from 0.001, otherwise
// the shortest scientific form with a three-digit exponent (1e-006).
void append_sat_number(std::string& out, double v);

}  // namespace drevanto::entities::acis
