#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Spline final : EntityKind<Spline, EntityType::Spline> {
  EntityCommon common;
  std::vector<double> knots;
  std::vector<Vector3> control_points;
  // A control point without a weight counts as 1.0.
  std::vector<double> weights;
  std::vector<Vector3> fit_points;
  // DWG only: 1 stored by control points, 2 by fit points.
  std::optional<std::uint32_t> scenario;
  Vector3 normal = Vector3::unit_z();
  double knot_tolerance = 0.0;
  double control_point_tolerance = 0.0;
  double fit_tolerance = 0.0;
  // All zero means none given.
  Vector3 start_tangent;
  Vector3 end_tangent;
  std::int32_t degree = 3;
  std::int32_t knot_parameterization = 0;
  std::uint32_t spline_flags = 0;
  // The group-70 value as read; only its bits of value 32 and up are written back.
  std::uint16_t flags = 0;
  bool closed = false;    // 1
  bool periodic = false;  // 2
  bool rational = false;  // 4
  bool planar = false;    // 8
  bool linear = false;    // 16

  // The DXF group-70 value composed from the flags.
  std::uint16_t dxf_flags() const;
  // Reads a DXF group-70 value into `flags`, the five booleans and bit 0 of `spline_flags`.
  void set_dxf_flags(std::uint16_t value);

  // A clamped uniform knot vector for `count` control points: the degree used and the knots.
  static std::pair<std::int32_t, std::vector<double>> clamped_knots_with_degree(std::int32_t degree,
                                                                                std::uint64_t count);

  std::string_view type_name() const override { return "SPLINE"; }
};

}  // namespace drevanto::entities
