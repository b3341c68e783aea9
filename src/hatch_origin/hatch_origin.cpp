/*
 * Reads and writes the pattern origin kept in a hatch's extended data, and shifts the pattern
 * lines when it changes. Reading and recording share the same two lookups, so both settle on the
 * same record and the same value in it. hatch_set_pattern_origin builds on both: it measures the
 * offset from the stored origin, moves the lines, then records the new origin.
 */
#include "hatch_origin/hatch_origin.hpp"

#include <cmath>
#include <string_view>

namespace drevanto::entities {

namespace {

constexpr std::string_view kAcadApp = "ACAD";

// A template, so a const list gives a const pointer and a mutable list one that can be written
// through.
template <class Records>
auto* first_acad_record(Records& records) {
  for (auto& r : records)
    if (r.application_name == kAcadApp) return &r;
  // The cast gives both returns one type, as auto* deduction requires. decltype does not evaluate
  // records[0], so an empty list is no problem.
  return static_cast<decltype(&records[0])>(nullptr);
}

// Brace depth: "{" opens, "}" closes but never below 0; other values leave it.
void step_depth(const xdata::XDataValue& v, int& depth) {
  if (v.kind() != xdata::XDataKind::ControlString) return;
  const auto t = v.text();
  if (t == "{") {
    ++depth;
  } else if (t == "}" && depth > 0) {
    --depth;
  }
}

// Index of the first point value at depth 0, or -1.
std::ptrdiff_t first_depth0_point(const std::vector<xdata::XDataValue>& values) {
  int depth = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto& v = values[i];
    // For the values "{", point, "}", point the first point is met at depth 1 and passed over, and
    // the result is index 3.
    if (depth == 0 && v.kind() == xdata::XDataKind::Point) return static_cast<std::ptrdiff_t>(i);
    step_depth(v, depth);
  }
  return -1;
}

}  // namespace

std::optional<Vector2> hatch_stored_pattern_origin(const Hatch& hatch) {
  const auto* record = first_acad_record(hatch.common.xdata().records);
  if (record == nullptr) return std::nullopt;
  const auto i = first_depth0_point(record->values);
  if (i < 0) return std::nullopt;
  const Vector3 p = record->values[static_cast<std::size_t>(i)].point_value();
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return Vector2{p.x, p.y};
}

bool hatch_record_pattern_origin(Hatch& hatch, double x, double y) {
  // Tested before xdata_mut() is called, so a refused value leaves the extended data alone.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  auto& records = hatch.common.xdata_mut().records;
  auto* record = first_acad_record(records);
  if (record == nullptr) {
    records.push_back({std::string(kAcadApp), {}});
    // Taken only after push_back, which may move the whole list.
    record = &records.back();
  }
  auto point = xdata::XDataValue::point({x, y, 0.0});
  const auto i = first_depth0_point(record->values);
  if (i >= 0) {
    record->values[static_cast<std::size_t>(i)] = std::move(point);
  } else {
    record->values.push_back(std::move(point));
  }
  return true;
}

bool hatch_set_pattern_origin(Hatch& hatch, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // A stored origin of (2, 3) and a new one of (5, 1) give the offset (3, -2).
  const Vector2 o = hatch_stored_pattern_origin(hatch).value_or(Vector2{});
  const Vector2 d{x - o.x, y - o.y};
  // Two finite values can still overflow when subtracted, such as 1e308 and -1e308.
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return false;
  // Check every line before moving any, so a failure leaves the hatch as it was.
  for (const auto& line : hatch.pattern_lines)
    if (!std::isfinite(line.base_point.x + d.x) || !std::isfinite(line.base_point.y + d.y)) return false;
  for (auto& line : hatch.pattern_lines) line.base_point = line.base_point + d;
  // x and y were found finite above, so recording does not refuse once the lines have moved.
  return hatch_record_pattern_origin(hatch, x, y);
}

}  // namespace drevanto::entities
