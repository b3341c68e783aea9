#pragma once
// Decoded type-specific parts of entity records. Each reader continues where the common entity
// data stopped, reads its fields in stream order and returns a plain record; it never fails on its
// own, problems stay in the reader's error slots for the caller to check once the record is done.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/lw_polyline.hpp"
#include "entities/mline.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/compact_array.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::io::dwg {

struct PointBody {
  Vector3 point;
  double thickness = 0.0;
  Vector3 normal;
  double x_axis_angle = 0.0;
};

struct LineBody {
  Vector3 start;
  Vector3 end;
  double thickness = 0.0;
  Vector3 normal;
};

struct CircleBody {
  Vector3 center;
  double radius = 0.0;
  double thickness = 0.0;
  Vector3 normal;
};

struct ArcBody {
  Vector3 center;
  double radius = 0.0;
  double thickness = 0.0;
  Vector3 normal;
  double start_angle = 0.0;
  double end_angle = 0.0;
};

struct EllipseBody {
  Vector3 center;
  Vector3 major_axis;
  Vector3 normal;
  double axis_ratio = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
};

struct SolidBody {
  double thickness = 0.0;
  double elevation = 0.0;
  std::array<Vector2, 4> corners{};
  Vector3 normal;
};

struct Face3dBody {
  std::array<Vector3, 4> corners{};
  std::int16_t invisible_edges = 0;
};

struct ShapeBody {
  Vector3 insert_point;
  double scale = 0.0;
  double rotation = 0.0;
  double width_factor = 0.0;
  double oblique_angle = 0.0;
  double thickness = 0.0;
  std::int16_t shape_number = 0;
  Vector3 normal;
  Handle style_handle = 0;
};

struct InsertBody {
  Vector3 insert_point;
  Vector3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  Vector3 normal;
  bool has_attributes = false;
  // R2004+ with attributes: the number of owned ATTRIB and SEQEND records, stored as read.
  std::int32_t owned_object_count = 0;
  Handle block_handle = 0;
};

struct MInsertBody {
  InsertBody insert;
  std::int16_t column_count = 0;
  std::int16_t row_count = 0;
  double column_spacing = 0.0;
  double row_spacing = 0.0;
};

struct SplineBody {
  std::int32_t scenario = 0;
  std::int32_t degree = 0;
  std::int32_t knot_parameter = 0;
  std::uint32_t spline_flags = 0;
  bool rational = false;
  bool closed = false;
  bool periodic = false;
  double knot_tolerance = 0.0;
  double control_tolerance = 0.0;
  double fit_tolerance = 0.0;
  Vector3 start_tangent;
  Vector3 end_tangent;
  std::vector<double> knots;
  std::vector<Vector3> control_points;
  std::vector<double> weights;
  std::vector<Vector3> fit_points;
};

struct LightPhotometricData {
  bool flag = false;
  std::optional<std::string> text;
  std::vector<double> values;  // the 3BD among them as three entries
};

struct LightBody {
  std::int32_t class_version = 0;
  std::string name;
  std::int32_t light_type = 0;
  bool status = false;
  Color color = Color::by_layer();
  bool plot_glyph = false;
  double intensity = 0.0;
  Vector3 position;
  Vector3 target;
  std::int32_t attenuation_type = 0;
  bool use_attenuation_limits = false;
  double attenuation_start_limit = 0.0;
  double attenuation_end_limit = 0.0;
  double hotspot_angle = 0.0;
  double falloff_angle = 0.0;
  bool cast_shadows = false;
  std::int32_t shadow_type = 0;
  std::int16_t shadow_map_size = 0;
  std::uint8_t shadow_map_softness = 0;
  bool photometric_switch = false;
  bool photometric = false;
  LightPhotometricData photometric_data;
};

// Heavy polylines, their vertices and meshes.
struct Vertex2dBody {
  std::uint8_t flags = 0;
  Vector3 point;
  double start_width = 0.0;
  double end_width = 0.0;
  double bulge = 0.0;
  std::int32_t vertex_id = 0;
  double tangent_direction = 0.0;
};

struct Vertex3dBody {
  std::uint8_t flags = 0;
  Vector3 point;
};

struct PfaceFaceBody {
  std::array<std::int16_t, 4> vertex_indices{};
};

struct Polyline2dBody {
  std::int16_t flags = 0;
  std::int16_t curve_type = 0;
  double start_width = 0.0;
  double end_width = 0.0;
  double thickness = 0.0;
  double elevation = 0.0;
  Vector3 normal;
  std::int32_t owned_object_count = 0;
};

struct Polyline3dBody {
  std::uint8_t curve_flags = 0;
  std::uint8_t closed_flags = 0;
  std::int32_t owned_object_count = 0;
};

struct PolygonMeshBody {
  std::int16_t flags = 0;
  std::int16_t curve_type = 0;
  std::int16_t m_vertex_count = 0;
  std::int16_t n_vertex_count = 0;
  std::int16_t m_density = 0;
  std::int16_t n_density = 0;
  std::int32_t owned_object_count = 0;
};

struct PolyfaceMeshBody {
  std::int16_t vertex_count = 0;
  std::int16_t face_count = 0;
  std::int32_t owned_object_count = 0;
};

// Dimensions.
struct DimensionCommonBody {
  std::uint8_t class_version = 0;
  Vector3 normal;
  Vector2 text_midpoint;
  double elevation = 0.0;
  std::uint8_t flags = 0;
  std::string user_text;
  double text_rotation = 0.0;
  double horizontal_direction = 0.0;
  Vector3 insert_scale;
  double insert_rotation = 0.0;
  std::int16_t attachment_point = 0;
  std::int16_t line_spacing_style = 1;
  double line_spacing_factor = 1.0;
  double actual_measurement = 0.0;
  bool flag_73 = false;
  bool flip_arrow_1 = false;
  bool flip_arrow_2 = false;
  Vector2 clone_insert_point;
  Handle style_handle = 0;
  Handle block_handle = 0;
};

struct DimensionLinearBody {
  DimensionCommonBody common;
  Vector3 point_13, point_14, point_10;
  double ext_line_rotation = 0.0;
  double dim_rotation = 0.0;
};

struct DimensionAlignedBody {
  DimensionCommonBody common;
  Vector3 point_13, point_14, point_10;
  double ext_line_rotation = 0.0;
};

struct DimensionOrdinateBody {
  DimensionCommonBody common;
  Vector3 point_10, point_13, point_14;
  bool is_ordinate_type_x = false;
};

struct DimensionAngular3PointBody {
  DimensionCommonBody common;
  Vector3 point_10, point_13, point_14, point_15;
};

struct DimensionAngular2LineBody {
  DimensionCommonBody common;
  Vector2 point_16;
  Vector3 point_13, point_14, point_15, point_10;
};

struct DimensionRadialBody {
  DimensionCommonBody common;
  Vector3 point_10, point_15;
  double leader_length = 0.0;
};

struct DimensionLargeRadialBody {
  DimensionCommonBody common;
  Vector3 definition_point, second_point;
  double length = 0.0;
  Vector3 third_point, fourth_point;
};

struct DimensionArcBody {
  DimensionCommonBody common;
  Vector3 point_10, point_13, point_14, point_15;
  bool flag_70 = false;
  double parameter_40 = 0.0;
  double parameter_41 = 0.0;
  bool flag_71 = false;
  Vector3 point_16, point_17;
};

// Light-weight polyline: the vertices are read into the entity's own form, moved into it once built.
struct LwPolylineBody {
  std::uint16_t flags = 0;
  double constant_width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  Vector3 normal{0.0, 0.0, 1.0};
  entities::LwVertices vertices;
};

// Multi-line text.
struct MTextBody {
  std::string text;
  Vector3 insertion_point;
  Vector3 normal;
  Vector3 x_axis_direction;
  double rect_width = 0.0;
  double rect_height = 0.0;
  double text_height = 0.0;
  std::uint16_t attachment = 0;
  std::uint16_t drawing_direction = 0;
  double extents_height = 0.0;
  double extents_width = 0.0;
  Handle style_handle = 0;
  std::uint16_t line_spacing_style = 1;
  double line_spacing_factor = 1.0;
  bool spacing_flag = false;
  std::int32_t background_flags = 0;
  double background_scale = 1.5;
  Color background_color = Color::by_layer();
  std::int32_t background_transparency = 0;
  bool annotative = false;
  std::uint16_t column_type = 0;
  std::int32_t column_count = 0;
  double column_width = 0.0;
  double column_gutter = 0.0;
  bool column_auto_height = false;
  bool column_flow_reversed = false;
  std::vector<double> column_heights;
};

// Single-line text and attributes.
struct TextEntityData {
  std::string value;
  Vector3 insertion_point;
  Vector3 alignment_point;
  Vector3 normal;
  double thickness = 0.0;
  double oblique_angle = 0.0;
  double rotation = 0.0;
  double height = 0.0;
  double width_factor = 1.0;
  Handle style_handle = 0;
  std::int16_t generation = 0;
  std::int16_t horizontal_alignment = 0;
  std::int16_t vertical_alignment = 0;
};

struct AttributeBody {
  TextEntityData text;
  std::uint8_t version = 0;
  std::uint8_t attribute_type = 1;
  std::optional<MTextBody> embedded_mtext;
  std::string tag;
  std::int16_t field_length = 0;
  std::uint8_t flags = 0;
  bool lock_position = false;
  std::string prompt;
};

struct LeaderBody {
  bool leading_bit = false;
  std::uint16_t annotation_type = 0;
  std::uint16_t path_type = 0;
  std::vector<Vector3> points;
  Vector3 origin;
  Vector3 normal;
  Vector3 x_direction;
  Vector3 block_offset;
  Vector3 end_point_projection;
  double dimension_gap = 0.0;
  double box_height = 0.0;
  double box_width = 0.0;
  bool hookline_on_x_direction = false;
  bool arrowhead_on = false;
  std::int16_t arrowhead_type = 0;
  double arrowhead_size = 0.0;
  std::array<bool, 2> r14_bits{};
  std::int16_t trailing_short = 0;
  std::int16_t by_block_color = 0;
  std::array<bool, 2> trailing_bits{};
  Handle annotation_handle = 0;
  Handle dimstyle_handle = 0;
};

// Read in the entity's own form, so that the segments move into the entity whole.
using MLineSegmentData = entities::MLineSegment;

struct MLineVertexData {
  Vector3 position;
  Vector3 direction;
  Vector3 miter_direction;
  std::vector<MLineSegmentData> segments;
};

struct MLineBody {
  double scale = 0.0;
  std::uint8_t justification = 0;
  Vector3 base_point;
  Vector3 normal;
  std::uint16_t open_closed = 0;
  std::uint8_t lines_in_style = 0;
  std::int16_t vertex_count = 0;
  std::vector<MLineVertexData> vertices;
  Handle style_handle = 0;
};

struct ViewportData {
  Vector3 center;
  double width = 0.0;
  double height = 0.0;
  Vector3 view_target;
  Vector3 view_direction;
  double twist_angle = 0.0;
  double view_height = 0.0;
  double lens_length = 0.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  double snap_angle = 0.0;
  Vector2 view_center;
  Vector2 snap_base;
  Vector2 snap_spacing;
  Vector2 grid_spacing;
  std::int16_t circle_zoom = 0;
  std::int16_t grid_major = 0;
  std::int32_t frozen_layer_count = 0;
  std::int32_t status_flags = 0;
  std::string style_sheet;
  std::uint8_t render_mode = 0;
  bool ucs_at_origin = false;
  bool ucs_per_viewport = false;
  Vector3 ucs_origin;
  Vector3 ucs_x_axis;
  Vector3 ucs_y_axis;
  double ucs_elevation = 0.0;
  std::int16_t ucs_ortho_type = 0;
  std::int16_t shade_plot_mode = 0;
  bool use_default_lights = false;
  std::uint8_t default_lighting_type = 0;
  double brightness = 0.0;
  double contrast = 0.0;
  Color ambient_color = Color::by_block();
};

PointBody read_point(DwgMergedReader& reader);
LineBody read_line(DwgMergedReader& reader, DwgVersion version);
CircleBody read_circle(DwgMergedReader& reader);
ArcBody read_arc(DwgMergedReader& reader);
EllipseBody read_ellipse(DwgMergedReader& reader);
SolidBody read_solid(DwgMergedReader& reader);
Face3dBody read_face3d(DwgMergedReader& reader, DwgVersion version);
ShapeBody read_shape(DwgMergedReader& reader);
InsertBody read_insert(DwgMergedReader& reader, DwgVersion version);
MInsertBody read_minsert(DwgMergedReader& reader, DwgVersion version);
SplineBody read_spline(DwgMergedReader& reader, DxfVersion dxf_version);
LightBody read_light(DwgMergedReader& reader, bool photometric_switch);

Vertex2dBody read_vertex2d(DwgMergedReader& reader, DwgVersion version);
Vertex3dBody read_vertex3d(DwgMergedReader& reader);
PfaceFaceBody read_pface_face(DwgMergedReader& reader);
Polyline2dBody read_polyline2d(DwgMergedReader& reader, DwgVersion version);
Polyline3dBody read_polyline3d(DwgMergedReader& reader, DwgVersion version);
PolygonMeshBody read_polygon_mesh(DwgMergedReader& reader, DwgVersion version);
PolyfaceMeshBody read_polyface_mesh(DwgMergedReader& reader, DwgVersion version);

DimensionCommonBody read_common_dimension_data(DwgMergedReader& reader, DwgVersion version);
DimensionOrdinateBody read_dimension_ordinate(DwgMergedReader& reader, DwgVersion version);
DimensionLinearBody read_dimension_linear(DwgMergedReader& reader, DwgVersion version);
DimensionAlignedBody read_dimension_aligned(DwgMergedReader& reader, DwgVersion version);
DimensionAngular3PointBody read_dimension_angular_3pt(DwgMergedReader& reader, DwgVersion version);
DimensionAngular2LineBody read_dimension_angular_2ln(DwgMergedReader& reader, DwgVersion version);
DimensionRadialBody read_dimension_radius(DwgMergedReader& reader, DwgVersion version);
inline DimensionRadialBody read_dimension_diameter(DwgMergedReader& reader, DwgVersion version) {
  return read_dimension_radius(reader, version);
}
DimensionLargeRadialBody read_dimension_large_radial(DwgMergedReader& reader, DwgVersion version);
DimensionArcBody read_dimension_arc(DwgMergedReader& reader, DwgVersion version);

// `raw_points`: every point two RD (embedded polylines); R13-R14 records are raw as well.
LwPolylineBody read_lwpolyline_body(DwgMergedReader& reader, DwgVersion version, bool raw_points);
inline constexpr std::string_view kLwPolylineArrayExceedsVertices = "LWPOLYLINE optional array exceeds vertex count";

MTextBody read_mtext(DwgMergedReader& reader, DwgVersion version, DxfVersion dxf_version);
MTextBody read_embedded_mtext(DwgMergedReader& reader, DxfVersion dxf_version);

TextEntityData read_text_entity_data(DwgMergedReader& reader, DwgVersion version);
TextEntityData read_text(DwgMergedReader& reader, DwgVersion version);
AttributeBody read_attribute_entity(DwgMergedReader& reader, DwgVersion version, DxfVersion dxf_version);
AttributeBody read_attribute_definition(DwgMergedReader& reader, DwgVersion version, DxfVersion dxf_version);

LeaderBody read_leader(DwgMergedReader& reader, DwgVersion version, DxfVersion dxf_version);
MLineBody read_mline(DwgMergedReader& reader);
// Main stream only; the frozen-layer and other handles are left to the caller.
ViewportData read_viewport(DwgMergedReader& reader, DwgVersion version);

}  // namespace drevanto::io::dwg

// --- Hatches and MPOLYGONs -------------------------------------------------------------------------
// The edge, pattern-line and gradient-stop records are the entity model's own value types.
#include <variant>

#include "entities/hatch.hpp"

namespace drevanto::io::dwg {

// One boundary edge: line (type byte 1), circular arc (2), elliptic arc (3), spline (4). Angles as
// stored (radians); `EllipticArcEdge::major_axis` is the major-axis end relative to the centre; a
// non-rational spline has weight 1.0 everywhere.
using HatchEdge = std::variant<entities::LineEdge, entities::CircularArcEdge, entities::EllipticArcEdge,
                               entities::SplineEdge>;
using HatchPatternLine = entities::HatchPatternLine;
using HatchGradientColor = entities::GradientColorEntry;

struct HatchBoundaryPath {
  static constexpr std::uint32_t kPolylineFlag = 0x2;
  static constexpr std::uint32_t kDerivedFlag = 0x4;

  std::vector<HatchEdge> edges;  // edge form only
  // Polyline form only; one pointer, as most loops are of the edge form (an empty one costs 6 bits).
  CompactArray<entities::PolylineEdgeVertex> polyline_vertices;
  std::uint32_t path_flags = 0;  // as the caller read it; 2 for MPOLYGON loops
  std::int32_t source_boundary_count = 0;  // handles left in the handle stream, read by the caller
  bool is_closed = false;
};
static_assert(sizeof(HatchBoundaryPath) <= 48);

struct HatchBody {
  bool is_mpolygon = false;
  std::uint16_t mpolygon_prefix = 0;
  // Gradient block, R2004+.
  bool is_gradient = false;
  std::int32_t gradient_reserved = 0;
  double gradient_angle = 0.0;
  double gradient_shift = 0.0;
  bool single_color_gradient = false;
  double gradient_tint = 0.0;
  std::vector<HatchGradientColor> gradient_colors;
  std::string gradient_name;

  double elevation = 0.0;
  Vector3 normal;
  std::string pattern_name;
  bool solid_fill = false;
  bool associative = false;  // HATCH only
  std::vector<HatchBoundaryPath> paths;
  std::uint16_t style = 0;  // HATCH only
  std::uint16_t pattern_type = 0;
  double pattern_angle = 0.0;
  double pattern_scale = 1.0;
  bool pattern_double = false;
  std::vector<HatchPatternLine> pattern_lines;
  double pixel_size = 0.0;              // HATCH with a derived loop only
  std::vector<Vector2> seed_points;     // HATCH only
  Color fill_color = Color::by_layer();  // MPOLYGON only
  Vector2 offset_vector;                 // MPOLYGON only
  std::vector<HatchBoundaryPath> degenerate_paths;  // MPOLYGON only
};

// One HATCH loop after its flag word (main stream only). `read_source_count`: the loop ends with the
// count of its source-boundary handles (true in HATCH records).
HatchBoundaryPath read_hatch_boundary_path_contents(DwgMergedReader& reader, DwgVersion version,
                                                    std::uint32_t path_flags, bool read_source_count);
// One MPOLYGON loop: a closed polyline; `extra_bit` for the degenerate loops.
HatchBoundaryPath read_mpolygon_path(DwgMergedReader& reader, bool extra_bit);
// The body of HATCH (type 78) and MPOLYGON (`is_mpolygon`) records, after the common entity data.
HatchBody read_hatch_body(DwgMergedReader& reader, DwgVersion version, bool is_mpolygon);
// Where the loops of a hatch body go as they are read: `reserve` once with the loop count the
// record can hold, then `take` each loop. The document builder turns each loop into its entity
// form at once, so a record's loops are never held in two forms.
class HatchPathSink {
 public:
  virtual void reserve(std::size_t count) = 0;
  virtual void take(HatchBoundaryPath&& path) = 0;

 protected:
  ~HatchPathSink() = default;
};
// The same body, its loops handed to `paths` and `paths` of the result left empty.
HatchBody read_hatch_body(DwgMergedReader& reader, DwgVersion version, bool is_mpolygon, HatchPathSink& paths);
// The source-boundary handles that follow the body in the handle stream: per loop of `body.paths`,
// its `source_boundary_count` handles with the null ones dropped.
std::vector<std::vector<Handle>> read_hatch_source_boundaries(DwgMergedReader& reader, const HatchBody& body);
// One loop's `count` source-boundary handles into `out`, the null ones dropped.
void read_hatch_source_handles(DwgMergedReader& reader, std::int64_t count, CompactArray<Handle>& out);

}  // namespace drevanto::io::dwg
