#pragma once
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "entities/polyline.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Vertex3D {
  std::string layer;
  // 0 until the writer gives the output vertex a fresh handle; the stored value stays 0.
  Handle handle = 0;
  Vector3 location;
  std::uint16_t flags = 0;
  // The vertex record's own reactors (a group or an associative object naming it).
  std::vector<Handle> reactors;
};

struct Polyline3D final : EntityKind<Polyline3D, EntityType::Polyline3D> {
  EntityCommon common;
  // The source's SEQEND record, kept so that a drawing written again keeps its handle.
  std::optional<Handle> seqend_handle;
  std::vector<Vertex3D> vertices;
  double start_width = 0.0;
  double end_width = 0.0;
  double elevation = 0.0;
  Vector3 normal = Vector3::unit_z();
  bool closed = false;               // 1
  bool spline_fit = false;           // 4
  bool is_3d = true;                 // 8
  bool polygon_mesh = false;         // 16
  bool closed_n = false;             // 32
  bool polyface = false;             // 64
  bool linetype_generation = false;  // 128
  std::uint8_t smooth_type = 0;

  // The POLYLINE flag value of the seven flags.
  std::uint16_t packed_flags() const;
  // Sets the seven flags from a POLYLINE flag value.
  void set_packed_flags(std::uint16_t value);

  std::string_view type_name() const override { return "POLYLINE"; }
};

}  // namespace drevanto::entities
