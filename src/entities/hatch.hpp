#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "entities/entity.hpp"
#include "types/compact_array.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct LineEdge {
  Vector2 start;
  Vector2 end;
};

// Angles in radians.
struct CircularArcEdge {
  Vector2 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  bool counter_clockwise = true;
};

// Radians as read; degrees after `Hatch::elliptic_edge_angles_to_degrees`.
struct EllipticArcEdge {
  Vector2 center;
  // End of the major axis relative to the centre.
  Vector2 major_axis;
  double minor_ratio = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  bool counter_clockwise = true;
};

struct SplineControlPoint {
  double x = 0.0;
  double y = 0.0;
  double weight = 1.0;
};

struct SplineEdge {
  std::vector<double> knots;
  std::vector<SplineControlPoint> control_points;
  std::vector<Vector2> fit_points;
  Vector2 start_tangent;
  Vector2 end_tangent;
  std::int32_t degree = 3;
  bool rational = false;
  bool periodic = false;
};

struct PolylineEdgeVertex {
  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;
};

struct PolylineEdge {
  std::vector<PolylineEdgeVertex> vertices;
  bool closed = false;
};

// One boundary edge, in the variant order line, circular arc, elliptic arc, spline, polyline.
using BoundaryEdge = std::variant<LineEdge, CircularArcEdge, EllipticArcEdge, SplineEdge, PolylineEdge>;

struct BoundaryPath {
  static constexpr std::int32_t kPolylineFlag = 2;
  static constexpr std::int32_t kDerivedFlag = 4;

  // A polyline path holds one polyline edge, first.
  std::vector<BoundaryEdge> edges;
  // Most loops have none; an empty edge loop costs 6 bits in a DWG record.
  CompactArray<Handle> source_handles;
  std::int32_t flags = 0;
};
static_assert(sizeof(BoundaryPath) <= 40);

struct HatchPatternLine {
  // Radians.
  double angle = 0.0;
  Vector2 base_point;
  Vector2 offset;
  std::vector<double> dash_lengths;
};

struct GradientColorEntry {
  std::optional<std::string> color_name;
  std::optional<std::string> book_name;
  double value = 0.0;
  Color color;
};

// HATCH, and MPOLYGON with `is_mpolygon`. The pattern origin lives in the "ACAD" extended data.
struct Hatch final : EntityKind<Hatch, EntityType::Hatch> {
  EntityCommon common;
  std::string pattern_name = "SOLID";
  std::vector<HatchPatternLine> pattern_lines;
  std::vector<BoundaryPath> boundary_paths;
  std::vector<Vector2> seed_points;
  std::vector<GradientColorEntry> gradient_colors;
  std::string gradient_name;
  double gradient_angle = 0.0;
  double gradient_shift = 0.0;
  double gradient_tint = 0.0;
  std::int32_t gradient_reserved = 0;
  bool gradient_enabled = false;
  bool gradient_single_color = false;
  // The second path list of a DWG MPOLYGON; not written to DXF.
  std::vector<BoundaryPath> mpolygon_paths;
  double elevation = 0.0;
  Vector3 normal = Vector3::unit_z();
  double pattern_angle = 0.0;
  double pattern_scale = 1.0;
  double pixel_size = 0.0;
  Vector2 mpolygon_offset;
  Color fill_color = Color::by_layer();
  bool is_mpolygon = false;
  bool solid_fill = true;
  bool associative = false;
  bool pattern_double = false;
  // 0 user-defined, 1 predefined, 2 custom.
  std::uint8_t pattern_type = 1;
  // 0 normal (odd parity), 1 outer, 2 ignore.
  std::uint8_t style = 0;

  // Elliptic-edge angles are radians as read and degrees once the driver has turned them for
  // the writer; the transforms read this to work in radians either way.
  bool elliptic_angles_in_degrees = false;

  // Turns the elliptic-edge angles of both path lists into degrees; a second call does nothing.
  void elliptic_edge_angles_to_degrees();

  // Pattern origin in the extended data; see hatch_origin/hatch_origin.hpp.
  std::optional<Vector2> stored_pattern_origin() const;
  bool record_pattern_origin(double x, double y);
  bool set_pattern_origin(double x, double y);

  std::string_view type_name() const override { return "HATCH"; }
};

// A DWG pattern type other than 0 and 2 becomes 1.
constexpr std::uint8_t normalize_pattern_type(std::int32_t v) { return (v == 0 || v == 2) ? static_cast<std::uint8_t>(v) : 1; }
// A DWG style other than 1 and 2 becomes 0.
constexpr std::uint8_t normalize_hatch_style(std::int32_t v) { return (v == 1 || v == 2) ? static_cast<std::uint8_t>(v) : 0; }

}  // namespace drevanto::entities
