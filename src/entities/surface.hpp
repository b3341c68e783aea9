/*
 * Models a surface as common entity data, ACIS data and a variant holding the extra record of its
 * kind. The kind tag and the variant are separate members, so code that changes one has to change
 * the other; Surface::make sets both together. Profiles, paths and guides sit inside the parameter
 * records as embedded entities, and the loft record has handle members beside them.
 */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "entities/acis_data.hpp"
#include "entities/embedded_entity.hpp"
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The values index the name table in surface.cpp and select the record in Surface::make, so a new
// kind needs a name at its own position and a case there.
enum class SurfaceKind : std::uint8_t {
  Generic = 0,
  Planar = 1,
  Extruded = 2,
  Lofted = 3,
  Revolved = 4,
  Swept = 5,
  Nurbs = 6,
};

// The DXF record name the writer uses for a kind.
std::string_view surface_dxf_name(SurfaceKind kind);
// Upper-cased exact match of the six specific names; any other name gives Generic.
SurfaceKind surface_kind_from_dxf_name(std::string_view name);

using Matrix16 = std::array<double, 16>;
// Ones at indices 0, 5, 10 and 15; the matrix is symmetric, so it reads the same by rows or by
// columns.
inline constexpr Matrix16 kIdentity16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Shared by the extruded and swept records. The defaults are neutral: identity transforms, scale 1
// and no draft or twist.
struct SweepOptions {
  double draft_angle = 0.0;
  double draft_start_distance = 0.0;
  double draft_end_distance = 0.0;
  double twist_angle = 0.0;
  double scale_factor = 1.0;
  double align_angle = 0.0;
  Matrix16 sweep_entity_transform = kIdentity16;
  Matrix16 path_entity_transform = kIdentity16;
  bool solid = false;
  std::uint16_t alignment_option = 0;
  std::uint16_t second_option = 0;
  bool align_start = false;
  bool bank = false;
  bool base_point_set = false;
  bool sweep_entity_transform_computed = false;
  bool path_entity_transform_computed = false;
  Vector3 twist_reference_vector;
};

struct ExtrudedSurfaceParameters {
  std::optional<EmbeddedEntity> profile;
  Vector3 sweep_vector;
  Matrix16 transform = kIdentity16;
  SweepOptions sweep_options;
};

// Cross sections, guides and path each have an embedded form and a handle form; the two are
// independent members and both start empty.
struct LoftedSurfaceParameters {
  Matrix16 transform = kIdentity16;
  std::vector<EmbeddedEntity> cross_sections;
  std::vector<Handle> cross_section_handles;
  std::vector<EmbeddedEntity> guides;
  std::vector<Handle> guide_handles;
  std::optional<EmbeddedEntity> path;
  std::optional<Handle> path_handle;
  std::int32_t plane_normal_option = 0;
  double start_draft_angle = 0.0;
  double end_draft_angle = 0.0;
  double start_draft_magnitude = 0.0;
  double end_draft_magnitude = 0.0;
  bool arc_length_parameterization = false;
  bool no_twist = false;
  bool align_direction = false;
  bool simple_surfaces = false;
  bool closed_surfaces = false;
  bool solid = false;
  bool ruled_surface = false;
  bool virtual_guide = false;
};

struct RevolvedSurfaceParameters {
  std::optional<EmbeddedEntity> profile;
  Vector3 axis_point;
  Vector3 axis_vector = Vector3::unit_z();
  double revolve_angle = 0.0;
  double start_angle = 0.0;
  Matrix16 transform = kIdentity16;
  double draft_angle = 0.0;
  double start_draft_distance = 0.0;
  double end_draft_distance = 0.0;
  double twist_angle = 0.0;
  // Written as the two groups 90 in place of an absent profile.
  std::int32_t profile_value_1 = 0;
  std::int32_t profile_value_2 = 0;
  bool solid = false;
  bool close_to_axis = false;
};

// Where the extruded record has a sweep vector, this one has a path entity, with separate
// transforms for profile and path.
struct SweptSurfaceParameters {
  std::optional<EmbeddedEntity> profile;
  std::optional<EmbeddedEntity> path;
  Matrix16 profile_transform = kIdentity16;
  Matrix16 path_transform = kIdentity16;
  SweepOptions sweep_options;
};

struct NurbsSurfaceParameters {
  std::uint16_t cv_hull_display = 0;
  bool flag = false;
  Vector3 point_10;
  Vector3 point_11;
  Vector3 point_12;
  Vector3 point_13;
};

// The kind's own record; the generic and planar kinds have none.
using SurfaceParameters = std::variant<std::monostate, ExtrudedSurfaceParameters, LoftedSurfaceParameters,
                                       RevolvedSurfaceParameters, SweptSurfaceParameters, NurbsSurfaceParameters>;

struct Surface final : EntityKind<Surface, EntityType::Surface> {
  EntityCommon common;
  // Must agree with the alternative held in parameters: assigning this member alone leaves the old
  // record in place.
  SurfaceKind surface_kind = SurfaceKind::Generic;
  AcisData acis;
  Vector3 point;
  std::int16_t u_isolines = 4;
  std::int16_t v_isolines = 4;
  SurfaceParameters parameters;
  // The solid history the surface owns, when it keeps one.
  std::optional<Handle> history_handle;

  // The surface of a kind, with that kind's parameter record.
  static Surface make(SurfaceKind kind);

  // The same for every kind; surface_dxf_name gives the name specific to surface_kind.
  std::string_view type_name() const override { return "SURFACE"; }
};

}  // namespace drevanto::entities
