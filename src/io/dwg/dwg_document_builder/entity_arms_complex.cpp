/*
 * Decodes viewports, leaders, multilines and hatches, and passes dimension codes on to their own
 * arm. Each arm reads a plain body struct, converts it to the entity while normalising
 * out-of-range choices, attaches the common data and pushes the result to the chunk. Handles that
 * follow a body are read in strict sequence, so the version tests around them decide which field
 * each handle lands in. Hatch loops are converted while the body is being read, and their source
 * handles are collected afterwards.
 */
#include "io/dwg/dwg_document_builder/entity_arms_complex.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "entities/hatch.hpp"
#include "entities/leader.hpp"
#include "entities/mline.hpp"
#include "entities/viewport.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_dimension.hpp"
#include "io/dwg/dwg_document_builder/entity_arms_route.hpp"

namespace drevanto::io::dwg {

namespace {

// Lifts a 2D point into the z = 0 plane, for viewport fields that are stored flat but held as 3D
// vectors.
Vector3 flat(const Vector2& p) { return {p.x, p.y, 0.0}; }

// Empties the edges of `in` as it goes, so a path can be converted only once. Source handles are
// not filled here; hatch_from_record adds them later.
entities::BoundaryPath to_boundary_path(HatchBoundaryPath& in) {
  entities::BoundaryPath out;
  out.flags = static_cast<std::int32_t>(in.path_flags);
  // With the polyline bit set, the outline becomes a single polyline edge and `in.edges` is not
  // looked at. Without it, the edges are carried over one by one in their order.
  if (in.path_flags & HatchBoundaryPath::kPolylineFlag) {
    entities::PolylineEdge edge;
    edge.vertices.assign(in.polyline_vertices.begin(), in.polyline_vertices.end());
    edge.closed = in.is_closed;
    out.edges.emplace_back(std::move(edge));
    return out;
  }
  out.edges.reserve(in.edges.size());
  for (HatchEdge& e : in.edges)
    std::visit([&out](auto& edge) { out.edges.emplace_back(std::move(edge)); }, e);
  return out;
}

std::vector<entities::BoundaryPath> to_boundary_paths(std::vector<HatchBoundaryPath>& in) {
  std::vector<entities::BoundaryPath> out;
  out.reserve(in.size());
  for (HatchBoundaryPath& p : in) out.push_back(to_boundary_path(p));
  return out;
}

}  // namespace

// Zero handles are dropped, so the result may be shorter than `count`, and positions in it do not
// match positions in the record. A count of zero or less reads nothing.
std::vector<Handle> read_nonzero_handles(DwgMergedReader& stream, std::int64_t count) {
  std::vector<Handle> out;
  if (count <= 0) return out;
  // A handle reference takes at least one byte.
  const DwgBitReader& source = stream.handle_source();
  // Limits the reservation by what the stream can still hold: with 800 bits left, a stated count
  // of 1,000,000 reserves room for 100 handles.
  const std::int64_t fits = std::max<std::int64_t>(source.remaining_bits(), 0) / 8;
  out.reserve(static_cast<std::size_t>(std::min(count, fits)));
  for (std::int64_t i = 0; i < count && !stream.any_error(); ++i) {
    const Handle h = stream.read_handle();
    // The error is tested again after the read, so that a value returned by a failed read is not
    // stored.
    if (h != 0 && !stream.any_error()) out.push_back(h);
  }
  return out;
}

// Fields newer than the record's version keep the defaults of the entity, since each block of
// assignments runs only from the version that introduced it.
void decode_viewport_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  DwgMergedReader& r = in.stream;
  const ViewportData body = read_viewport(r, family);
  auto vp = std::make_shared<entities::Viewport>();
  vp->center = body.center;
  vp->width = body.width;
  vp->height = body.height;
  // R13 and R14 keep the view in the extended data; the reader stops after the size, so the
  // defaults stay rather than the reader's zeros.
  if (family >= DwgVersion::AC15) {
    vp->view_target = body.view_target;
    vp->view_direction = body.view_direction;
    vp->twist_angle = body.twist_angle;
    vp->view_height = body.view_height;
    vp->lens_length = body.lens_length;
    vp->front_clip = body.front_clip;
    vp->back_clip = body.back_clip;
    vp->snap_angle = body.snap_angle;
    vp->view_center = flat(body.view_center);
    vp->snap_base = flat(body.snap_base);
    vp->snap_spacing = flat(body.snap_spacing);
    vp->grid_spacing = flat(body.grid_spacing);
    vp->circle_zoom_percent = static_cast<std::uint16_t>(body.circle_zoom);
    vp->status = entities::viewport_status_from_bits(static_cast<std::uint32_t>(body.status_flags));
    vp->style_sheet = body.style_sheet;
    // Modes 0 to 6 pass through; 7 and above fall back to 0.
    vp->render_mode = body.render_mode < 7 ? body.render_mode : 0;
    vp->ucs_at_origin = body.ucs_at_origin;
    vp->ucs_per_viewport = body.ucs_per_viewport;
    vp->ucs_origin = body.ucs_origin;
    vp->ucs_x_axis = body.ucs_x_axis;
    vp->ucs_y_axis = body.ucs_y_axis;
    vp->elevation = body.ucs_elevation;
    vp->ucs_ortho_type = static_cast<std::uint16_t>(body.ucs_ortho_type);
  }
  if (family >= DwgVersion::AC18) vp->shade_plot_mode = static_cast<std::uint16_t>(body.shade_plot_mode);
  if (family >= DwgVersion::AC21) {
    vp->major_grid_lines = static_cast<std::uint16_t>(body.grid_major);
    vp->default_lighting = body.use_default_lights;
    vp->default_lighting_type = body.default_lighting_type;
    vp->brightness = body.brightness;
    vp->contrast = body.contrast;
    vp->ambient_light_color = body.ambient_color;
  }

  // The frozen layers come first among the handles. Their count was read with the body, which is
  // why the body has to be complete before this call.
  vp->frozen_layers = read_nonzero_handles(r, body.frozen_layer_count);
  if (family <= DwgVersion::AC12) {
    (void)r.read_handle();  // the viewport entity header
  } else {
    // Handles carry no tag that says what they are, only their order does. In an AC15 record the
    // sequence is clip boundary, header, named UCS, base UCS; leaving out the discarded header
    // read would store it as the named UCS.
    vp->clip_boundary_handle = r.read_handle();
    if (family == DwgVersion::AC15) (void)r.read_handle();  // the viewport entity header
    vp->named_ucs_handle = r.read_handle();
    vp->base_ucs_handle = r.read_handle();
    if (family >= DwgVersion::AC21) {
      vp->background_handle = r.read_handle();
      vp->visual_style_handle = r.read_handle();
      vp->shade_plot_handle = r.read_handle();
      vp->sun_handle = r.read_handle();
    }
  }
  vp->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(vp));
}

// Copies the leader body field by field. Values without a known meaning go into the `dwg_` fields,
// so they are kept and not lost.
void decode_leader_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  const DxfVersion release = in.ctx.reader->dxf_version();
  LeaderBody body = read_leader(in.stream, family, release);
  auto leader = std::make_shared<entities::Leader>();
  leader->vertices = std::move(body.points);
  leader->normal = body.normal;
  leader->horizontal_direction = body.x_direction;
  leader->block_offset = body.block_offset;
  // The stored projection is the annotation offset (DXF 213); the origin repeats the first vertex.
  leader->annotation_offset = body.end_point_projection;
  // The same stored vector goes into both fields, so the two agree on every leader that comes from
  // here.
  leader->end_point_projection = body.end_point_projection;
  leader->dimstyle_name = dim_style_name_or_standard(in.ctx.names, body.dimstyle_handle);
  leader->annotation_type = entities::normalize_leader_annotation_type(body.annotation_type);
  // Only 1 is kept; any other value, such as 2, becomes 0.
  leader->path_type = body.path_type == 1 ? 1 : 0;
  // The text box size is taken over for releases up to AC1021; for later ones the entity keeps its
  // default height and width.
  if (release <= DxfVersion::AC1021) {
    leader->text_height = body.box_height;
    leader->text_width = body.box_width;
  }
  leader->annotation_handle = body.annotation_handle;
  leader->hookline_direction = body.hookline_on_x_direction;
  leader->arrowhead_enabled = body.arrowhead_on;
  leader->dwg_real_1 = body.dimension_gap;
  leader->dwg_real_2 = body.arrowhead_size;
  leader->dwg_int_common = body.trailing_short;
  leader->dwg_int_2 = body.arrowhead_type;
  leader->dwg_int_3 = body.by_block_color;
  leader->dwg_leading_bit = body.leading_bit;
  leader->dwg_bit_2 = body.r14_bits[0];
  leader->dwg_bit_3 = body.r14_bits[1];
  leader->dwg_bit_4 = body.trailing_bits[0];
  leader->dwg_bit_5 = body.trailing_bits[1];
  // No stored bit says so: bit 3 of the release-13/14 short is set on leaders that have no hook
  // line (the short keeps that value, 8, in the later releases' records of the same leader). The
  // CAD program sets the flag when it adds the hook-line vertex while saving.
  leader->has_hookline = false;
  leader->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(leader));
}

// Consumes the body: the segment lists are moved out vertex by vertex, while the plain values are
// copied.
entities::MLine mline_from_body(MLineBody&& body) {
  entities::MLine mline;
  mline.scale = body.scale;
  mline.start_point = body.base_point;
  mline.normal = body.normal;
  mline.vertices.reserve(body.vertices.size());
  for (MLineVertexData& v : body.vertices) {
    entities::MLineVertex out;
    out.position = v.position;
    out.direction = v.direction;
    out.miter = v.miter_direction;
    out.segments = std::move(v.segments);
    mline.vertices.push_back(std::move(out));
  }
  // Accepts 0 and 2 as they are and turns everything else into 1, so a stray 7 is read as 1.
  mline.justification = body.justification == 0 ? 0 : body.justification == 2 ? 2 : 1;
  // Keeps the low four bits: 0x13 is stored as 3.
  mline.flags = static_cast<std::uint16_t>(body.open_closed & 0xF);
  mline.style_element_count = body.lines_in_style;
  mline.style_handle = handle_if_set(body.style_handle);
  return mline;
}

void decode_mline_arm(EntityArmInput& in) {
  auto mline = std::make_shared<entities::MLine>(mline_from_body(read_mline(in.stream)));
  mline->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(mline));
}

// Reads in two passes. The body reader delivers the loops through the sink, and only then are the
// source handles read, loop by loop in the same order.
entities::Hatch hatch_from_record(DwgMergedReader& r, DwgVersion version, bool is_mpolygon) {
  // Each loop turns into its entity form as it is read; its source handles follow the body.
  struct IntoEntity final : HatchPathSink {
    std::vector<entities::BoundaryPath> paths;
    // Runs parallel to `paths`: entry i is the number of source handles of loop i. It is kept
    // apart because the converted path does not carry the count.
    std::vector<std::int32_t> source_counts;
    void reserve(std::size_t count) override {
      paths.reserve(count);
      source_counts.reserve(count);
    }
    void take(HatchBoundaryPath&& path) override {
      source_counts.push_back(path.source_boundary_count);
      paths.push_back(to_boundary_path(path));
    }
  } loops;
  // `loops` is filled during this call through its overrides, so its contents can be used only
  // after the call returns.
  HatchBody body = read_hatch_body(r, version, is_mpolygon, loops);
  for (std::size_t i = 0; i < loops.paths.size(); ++i)
    read_hatch_source_handles(r, loops.source_counts[i], loops.paths[i].source_handles);
  entities::Hatch hatch;
  hatch.is_mpolygon = is_mpolygon;
  hatch.gradient_enabled = body.is_gradient;
  hatch.gradient_reserved = body.gradient_reserved;
  hatch.gradient_angle = body.gradient_angle;
  hatch.gradient_shift = body.gradient_shift;
  hatch.gradient_single_color = body.single_color_gradient;
  hatch.gradient_tint = body.gradient_tint;
  hatch.gradient_colors = std::move(body.gradient_colors);
  hatch.gradient_name = std::move(body.gradient_name);
  hatch.elevation = body.elevation;
  hatch.normal = body.normal;
  hatch.pattern_name = std::move(body.pattern_name);
  hatch.solid_fill = body.solid_fill;
  hatch.associative = body.associative;
  // Must come after the handle loop above, which writes into these same paths.
  hatch.boundary_paths = std::move(loops.paths);
  // The hatch's own rule, which the DXF reader applies too.
  hatch.style = entities::normalize_hatch_style(body.style);
  hatch.pattern_type = entities::normalize_pattern_type(body.pattern_type);
  hatch.pattern_angle = body.pattern_angle;
  hatch.pattern_scale = body.pattern_scale;
  hatch.pattern_double = body.pattern_double;
  hatch.pattern_lines = std::move(body.pattern_lines);
  hatch.pixel_size = body.pixel_size;
  hatch.seed_points = std::move(body.seed_points);
  // Fill colour, offset and the degenerate paths belong to MPOLYGON alone; a plain hatch keeps the
  // defaults. The degenerate paths get no source handles.
  if (is_mpolygon) {
    hatch.fill_color = body.fill_color;
    hatch.mpolygon_offset = body.offset_vector;
    hatch.mpolygon_paths = to_boundary_paths(body.degenerate_paths);
  }
  return hatch;
}

// Reads first and takes the common data afterwards, so `in.common` is still intact if the read
// throws.
void decode_hatch_arm(EntityArmInput& in, bool is_mpolygon) {
  auto hatch = std::make_shared<entities::Hatch>(hatch_from_record(in.stream, in.ctx.reader->dwg_version(), is_mpolygon));
  hatch->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(hatch));
}

// Returns true as soon as a code has an arm here; the dimension codes 20 to 26 return whatever
// their own arm reports. False leaves the stream untouched for codes without a case.
bool decode_complex_entity_arm(EntityArmInput& in) {
  switch (static_cast<std::uint16_t>(in.type_code)) {
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return decode_dimension_entity_arm(in);
    case 34:
      decode_viewport_arm(in);
      return true;
    case 45:
      decode_leader_arm(in);
      return true;
    case 47:
      decode_mline_arm(in);
      return true;
    case 78:
      // Code 78 is the plain HATCH, hence the fixed false for `is_mpolygon`.
      decode_hatch_arm(in, false);
      return true;
    default:
      return false;
  }
}

}  // namespace drevanto::io::dwg
