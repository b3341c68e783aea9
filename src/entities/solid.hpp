#pragma once
#include <vector>

#include "entities/corners.hpp"
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// A filled area, written as SOLID or, with `is_trace`, as TRACE.
struct Solid final : EntityKind<Solid, EntityType::Solid> {
  EntityCommon common;
  // Object coordinates of `normal`, in record order.
  Vector3 first_corner;
  Vector3 second_corner;
  Vector3 third_corner;
  Vector3 fourth_corner;
  Vector3 normal = Vector3::unit_z();
  double thickness = 0.0;
  bool is_trace = false;

  static Solid make(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth) {
    Solid s;
    s.first_corner = first;
    s.second_corner = second;
    s.third_corner = third;
    s.fourth_corner = fourth;
    return s;
  }

  std::vector<Vector3> corners() const { return corner_list(first_corner, second_corner, third_corner, fourth_corner); }

  std::string_view type_name() const override { return "SOLID"; }
};

}  // namespace drevanto::entities
