/*
 * Holds a face as four world-space corners plus a mask of hidden edges, with a factory to build it
 * and a way to read the corners as a list.
 */
#pragma once
#include <vector>

#include "entities/corners.hpp"
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Face3D final : EntityKind<Face3D, EntityType::Face3D> {
  EntityCommon common;
  // World coordinates.
  Vector3 first_corner;
  Vector3 second_corner;
  Vector3 third_corner;
  Vector3 fourth_corner;
  // Bits 1, 2, 4, 8: first to fourth edge invisible.
  std::uint8_t invisible_edges = 0;

  // The edge mask stays 0, so the new face has every edge visible.
  static Face3D make(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth) {
    Face3D f;
    f.first_corner = first;
    f.second_corner = second;
    f.third_corner = third;
    f.fourth_corner = fourth;
    return f;
  }

  // Returned by value: editing the list leaves the face unchanged.
  std::vector<Vector3> corners() const { return corner_list(first_corner, second_corner, third_corner, fourth_corner); }

  std::string_view type_name() const override { return "3DFACE"; }
};

}  // namespace drevanto::entities
