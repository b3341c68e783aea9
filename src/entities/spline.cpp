/*
 * Packs and unpacks the spline's DXF flags and builds clamped uniform knot vectors.
 */
#include "entities/spline.hpp"

#include <algorithm>

namespace drevanto::entities {

std::uint16_t Spline::dxf_flags() const {
  // The low five bits come from the booleans, not from the stored value: after reading 11, setting
  // `closed` to false gives 10.
  std::uint16_t v = flags & ~std::uint16_t{31};
  if (closed) v |= 1;
  if (periodic) v |= 2;
  if (rational) v |= 4;
  if (planar) v |= 8;
  if (linear) v |= 16;
  if (spline_flags & 1u) v |= 32;
  return v;
}

void Spline::set_dxf_flags(std::uint16_t value) {
  flags = value;
  closed = (value & 1) != 0;
  periodic = (value & 2) != 0;
  rational = (value & 4) != 0;
  planar = (value & 8) != 0;
  linear = (value & 16) != 0;
  if (value & 32) spline_flags |= 1u;
}

std::pair<std::int32_t, std::vector<double>> Spline::clamped_knots_with_degree(std::int32_t degree,
                                                                               std::uint64_t count) {
  // Too few points for a curve: the degree goes back unchanged with no knots. Past this line count
  // - 1 is at least 1.
  if (count <= 1) return {degree, {}};
  // The degree used: at least 1, at most count - 1 (compared in 64 bits).
  const std::uint64_t p64 = degree < 1 ? 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(degree), count - 1);
  const auto p = static_cast<std::int32_t>(p64);
  const std::uint64_t n = count;
  const auto up = static_cast<std::uint64_t>(p);
  std::vector<double> knots;
  knots.reserve(n + up + 1);
  knots.insert(knots.end(), up + 1, 0.0);
  // The inner knots split 0 to 1 into this many equal spans. Degree 3 with 5 points gives 2 spans
  // and the 9 knots 0 0 0 0 0.5 1 1 1 1; with 3 points the degree drops to 2 and no inner knot is
  // added.
  const std::uint64_t segments = n - up;
  for (std::uint64_t j = 1; j < segments; ++j)
    knots.push_back(static_cast<double>(j) / static_cast<double>(segments));
  knots.insert(knots.end(), up + 1, 1.0);
  return {static_cast<std::int32_t>(p), std::move(knots)};
}

}  // namespace drevanto::entities
