#pragma once
// Writer of SAT text: the header, one line per record in the layout of the document's version,
// and the end marker. It cannot fail.
#include <cstdint>
#include <string>

#include "entities/acis/types.hpp"

namespace drevanto::entities::acis {

// Compact: one line per record, numbers in their shortest form. CadProgram: as the CAD program
// writes the text of a binary model: reals with 19 significant digits, no save date, and the
// spline data of exact spline surfaces and parameter-space curves broken into the lines of its
// parts (header, knots, one line per control point, fit tolerance, ...).
enum class SatLayout : std::uint8_t { Compact, CadProgram };

class SatWriter {
 public:
  [[nodiscard]] static std::string write(const SatDocument& doc, SatLayout layout = SatLayout::Compact);
};

// The SAT form of a real: "0", whole numbers as integers, plain decimals from 0.001, otherwise
// the shortest scientific form with a three-digit exponent (1e-006).
void append_sat_number(std::string& out, double v);

}  // namespace drevanto::entities::acis
